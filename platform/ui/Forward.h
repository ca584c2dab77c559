#pragma once

namespace ui {

struct Point;
struct Size;
struct Rect;
struct EdgeInsets;
struct Color;
class Image;
class Font;
class GraphicsContext;

class Responder;
class View;
class Layer;
class Window;
class ScrollView;
class ScrollViewDelegate;
class Touch;
class GestureRecognizer;
class GestureRecognizerDelegate;
class TapGestureRecognizer;
class SwipeGestureRecognizer;
class PanGestureRecognizer;

}  // namespace ui
