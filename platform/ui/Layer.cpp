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
    shadowOffset_ = offset;
    changed();
}

void Layer::setShadowRadius(float radius) {
    shadowRadius_ = radius;
    changed();
}

void Layer::setShadowOpacity(float opacity) {
    shadowOpacity_ = opacity;
    changed();
}

void Layer::setShadowColor(const Color& color) {
    shadowColor_ = color;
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

void Layer::setBackgroundColor(const Color& color) { owner_.setBackgroundColor(color); }

}  // namespace ui
