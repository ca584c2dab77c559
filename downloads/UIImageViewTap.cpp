/*
 * Turns ended touches on an image view into calls on its tap delegate. touchesEnded passes them to
 * reportTaps, which calls one of the handlers here by tap count and then sends the touches up the
 * responder chain.
 */
#include "downloads/UIImageViewTap.h"

#include "downloads/TapReport.h"
#include "downloads/UIImageViewTapDelegate.h"

UIImageViewTap::UIImageViewTap(const ui::Rect& frame) : ui::ImageView(frame) { setUserInteractionEnabled(true); }

UIImageViewTap::UIImageViewTap(std::shared_ptr<const ui::Image> image, std::shared_ptr<const ui::Image> highlightedImage)
    : ui::ImageView(std::move(image), std::move(highlightedImage)) {
    setUserInteractionEnabled(true);
}

void UIImageViewTap::touchesEnded(const ui::TouchSet& touches) {
    // A delegate may drop the view's last owner during a tap, and reportTaps still asks the view
    // for its next responder afterwards.
    auto keepAlive = weak_from_this().lock();
    reportTaps(*this, touches);
}

void UIImageViewTap::handleSingleTap(const ui::Touch& touch) {
    if (auto d = tapDelegate()) d->singleTapDetected(*this, touch);
}

void UIImageViewTap::handleDoubleTap(const ui::Touch& touch) {
    if (auto d = tapDelegate()) d->doubleTapDetected(*this, touch);
}

void UIImageViewTap::handleTripleTap(const ui::Touch& touch) {
    if (auto d = tapDelegate()) d->tripleTapDetected(*this, touch);
}
