/*
 * Gives a plain view tap reporting: reportTaps picks a handler by tap count, and the handler calls
 * the delegate if it still exists.
 */
#include "downloads/UIViewTap.h"

#include "downloads/TapReport.h"
#include "downloads/UIViewTapDelegate.h"

UIViewTap::UIViewTap(const ui::Rect& frame) : ui::View(frame) { setUserInteractionEnabled(true); }

void UIViewTap::touchesEnded(const ui::TouchSet& touches) {
    // Holds the view until reportTaps returns, even if the delegate releases it while handling the
    // tap.
    auto keepAlive = weak_from_this().lock();
    reportTaps(*this, touches);
}

void UIViewTap::handleSingleTap(const ui::Touch& touch) {
    if (auto d = tapDelegate()) d->singleTapDetected(*this, touch);
}

void UIViewTap::handleDoubleTap(const ui::Touch& touch) {
    if (auto d = tapDelegate()) d->doubleTapDetected(*this, touch);
}

void UIViewTap::handleTripleTap(const ui::Touch& touch) {
    if (auto d = tapDelegate()) d->tripleTapDetected(*this, touch);
}
