/*
 * Converts a touch's stored window points, present and previous, into a view's coordinates through
 * the touch's window; with no view given they are returned unchanged.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

Point fromWindow(Point p, const std::shared_ptr<Window>& window, const View* view) {
    if (!view) return p;
    return view->convertPointFrom(p, window.get());
}

}  // namespace

Point Touch::locationInView(const View* view) const { return fromWindow(location_, window(), view); }

Point Touch::previousLocationInView(const View* view) const { return fromWindow(previous_, window(), view); }

}  // namespace ui
