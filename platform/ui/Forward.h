#pragma once

namespace ui {

struct Point;
struct Size;
struct Rect;
struct EdgeInsets;
struct Color;
struct Shadow;
struct TextStyle;
class Image;
class Font;
class GraphicsContext;
enum class ContentMode;
enum class LineBreakMode;
enum class TextAlignment;

}  // namespace ui
