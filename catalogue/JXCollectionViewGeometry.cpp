#include "catalogue/JXCollectionViewGeometry.h"

#include "platform/ui/View.h"

float left(const ui::View& view) { return view.frame().x(); }
float top(const ui::View& view) { return view.frame().y(); }
float width(const ui::View& view) { return view.frame().width(); }
float height(const ui::View& view) { return view.frame().height(); }
float right(const ui::View& view) { return view.frame().x() + view.frame().width(); }
float bottom(const ui::View& view) { return view.frame().y() + view.frame().height(); }

void setLeft(ui::View& view, float left) {
    ui::Rect f = view.frame();
    f.origin.x = left;
    view.setFrame(f);
}

void setTop(ui::View& view, float top) {
    ui::Rect f = view.frame();
    f.origin.y = top;
    view.setFrame(f);
}

void setWidth(ui::View& view, float width) {
    ui::Rect f = view.frame();
    f.size.width = width;
    view.setFrame(f);
}

void setHeight(ui::View& view, float height) {
    ui::Rect f = view.frame();
    f.size.height = height;
    view.setFrame(f);
}
