/*
 * Stores the look settings of a view and reports each write to that view through changed(),
 * without comparing old and new values, so writing the same value again is reported too.
 */
#include "platform/ui/Layer.h"

#include "platform/ui/View.h"

namespace ui {

void Layer::changed() { owner_.noteVisualChange(); }

void Layer::setCornerRadius(float radius) {
    cornerRadius_ = radius;
    changed();
}

void Layer::setMasksToBounds(bool masks) {
    masksToBounds_ = masks;
    changed();
}

void Layer::setShadowOffset(Size offset) {
    shadow_.offset = offset;
    changed();
}

void Layer::setShadowRadius(float radius) {
    shadow_.radius = radius;
    changed();
}

void Layer::setShadowOpacity(float opacity) {
    shadow_.opacity = opacity;
    changed();
}

void Layer::setShadowColor(const Color& color) {
    shadow_.color = color;
    changed();
}

void Layer::setBorderWidth(float width) {
    borderWidth_ = width;
    changed();
}

void Layer::setBorderColor(const Color& color) {
    borderColor_ = color;
    changed();
}

// Passed to the view instead of being stored here, so both ways of setting the colour take one
// path.
void Layer::setBackgroundColor(const Color& color) { owner_.setBackgroundColor(color); }

}  // namespace ui
