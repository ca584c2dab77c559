#pragma once

namespace ui {

struct Point;
struct Size;
struct Rect;
struct EdgeInsets;
struct Color;
class Image;
class Font;

}  // namespace ui
