/*
 * Reads a view's frame by component and writes it through replace, which copies the frame, changes
 * the one component its accessor refers to and sets the whole frame back with a single setFrame
 * call.
 */
#include "catalogue/JXCollectionViewGeometry.h"

#include "platform/ui/View.h"

namespace {

using Component = float& (*)(ui::Rect&);

void replace(ui::View& view, Component component, float value) {
    ui::Rect frame = view.frame();
    component(frame) = value;
    view.setFrame(frame);
}

}  // namespace

float left(const ui::View& view) { return view.frame().x(); }
float top(const ui::View& view) { return view.frame().y(); }
float width(const ui::View& view) { return view.frame().width(); }
float height(const ui::View& view) { return view.frame().height(); }
float right(const ui::View& view) { return view.frame().x() + view.frame().width(); }
float bottom(const ui::View& view) { return view.frame().y() + view.frame().height(); }

// Moves the view without resizing it, so the right edge moves too: left 10 and width 50 become
// left 30 and right 80 after setLeft with 30.
void setLeft(ui::View& view, float left) {
    replace(view, [](ui::Rect& f) -> float& { return f.origin.x; }, left);
}
void setTop(ui::View& view, float top) {
    replace(view, [](ui::Rect& f) -> float& { return f.origin.y; }, top);
}
void setWidth(ui::View& view, float width) {
    replace(view, [](ui::Rect& f) -> float& { return f.size.width; }, width);
}
void setHeight(ui::View& view, float height) {
    replace(view, [](ui::Rect& f) -> float& { return f.size.height; }, height);
}
