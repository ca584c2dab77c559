/*
 * Draws a view tree into one frame buffer that lives as long as the display, and can take a
 * picture of it from a run-loop timer. A screenshot refreshes that buffer through the renderer
 * before writing it out.
 */
#include "platform/ui/HeadlessDisplay.h"

#include "platform/core/Device.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/View.h"

namespace ui {

namespace {

Size screenSize() {
    auto screen = core::Device::current().mainScreenBounds();
    return {float(screen.width), float(screen.height)};
}

}  // namespace

HeadlessDisplay::HeadlessDisplay(std::shared_ptr<View> root)
    : HeadlessDisplay(std::move(root), screenSize(), float(core::Device::current().mainScreenScale())) {}

HeadlessDisplay::HeadlessDisplay(std::shared_ptr<View> root, Size size, float scale)
    : root_(std::move(root)), size_(size), context_(std::make_unique<GraphicsContext>(size, scale)) {}

HeadlessDisplay::~HeadlessDisplay() = default;

float HeadlessDisplay::scale() const { return context_->scale(); }

// Without a root this answers false and leaves the buffer as it was, so screenshot() still writes
// a file.
bool HeadlessDisplay::renderIfNeeded() { return root_ && renderer_.renderIfNeeded(*root_, *context_); }

void HeadlessDisplay::render() {
    if (root_) renderer_.render(*root_, *context_);
}

bool HeadlessDisplay::screenshot(const std::filesystem::path& path) {
    renderIfNeeded();
    return context_->writePng(path);
}

bool runHeadless(std::shared_ptr<View> window, core::TimeInterval seconds, const std::filesystem::path& png) {
    core::RunLoop& loop = core::RunLoop::main();
    bool written = false;
    // The callback borrows this function's locals, so the timer must be invalidated before they go
    // out of scope.
    auto shoot = loop.scheduleTimer(seconds, false, [&](core::Timer&) {
        HeadlessDisplay display(window);
        written = display.screenshot(png);
        loop.stop();
    });
    loop.run();
    shoot->invalidate();  // the loop may have been stopped by someone else first
    // Still false when the loop ended before the timer fired.
    return written;
}

}  // namespace ui
