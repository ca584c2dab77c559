/*
 * Names the library's types without defining them, so that a header which only points to or refers
 * to one need not include its definition, and headers that name each other can do so without an
 * include cycle.
 */
#pragma once

namespace ui {

struct Point;
struct Size;
struct Rect;
struct EdgeInsets;
struct IndexPath;
struct ImageLimits;
class ImageDecodeQueue;
struct Color;
struct Shadow;
struct TextStyle;
class Image;
class Font;
class FontConfiguration;
class GraphicsContext;
// An enum class with no stated base is int underneath, so its size is known here and it can be
// passed by value, though its enumerators are not visible.
enum class ContentMode;
enum class LineBreakMode;
enum class TextAlignment;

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
class Control;
class ImageView;
class Label;
class Button;
class ActivityIndicator;
class TableView;
class TableViewCell;
class TableViewDataSource;
class TableViewDelegate;
class TableViewController;
class SearchBar;
class SearchBarDelegate;
class ActionSheet;
class ActionSheetDelegate;
enum class ControlState : unsigned;
enum class ControlEvent : unsigned;
enum class ActivityIndicatorStyle;
class BarItem;
class BarButtonItem;
class TabBarItem;
class NavigationItem;
class NavigationBar;
class Toolbar;
class TabBar;
class TabBarDelegate;
class ViewController;
class NavigationController;
class NavigationControllerDelegate;
class TabBarController;
class InterfaceOwner;
class InterfaceFile;
class ViewClassRegistry;
class Application;
class ApplicationDelegate;
class HeadlessDisplay;
enum class Key;
class TouchGesture;
class Script;
class ScriptPlayer;
struct TextAttributes;
enum class BarStyle;

}  // namespace ui
