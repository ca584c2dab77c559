#pragma once

#include "platform/core/Clock.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Renderer.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace ui {

// A screen without a window: renders a view tree (normally the Window) into an ARGB32 frame buffer
// on demand, for tests and screenshots.
class HeadlessDisplay {
public:
    // The device's main screen: its bounds in points at its scale.
    explicit HeadlessDisplay(std::shared_ptr<View> root);
    HeadlessDisplay(std::shared_ptr<View> root, Size size, float scale);
    ~HeadlessDisplay();
    HeadlessDisplay(const HeadlessDisplay&) = delete;
    HeadlessDisplay& operator=(const HeadlessDisplay&) = delete;

    Size size() const { return size_; }
    float scale() const;
    // A frame when something changed since the last one (see Renderer::needsFrame); answers whether
    // one was drawn.
    bool renderIfNeeded();
    bool needsFrame() const { return renderer_.needsFrame(); }
    void render();
    // Off unless set: see Renderer::setDrawsStatusBar.
    void setDrawsStatusBar(bool draws) { renderer_.setDrawsStatusBar(draws); }
    std::uint64_t frameCount() const { return renderer_.frameCount(); }
    // The last frame; renderIfNeeded() first to see the present.
    const GraphicsContext& frame() const { return *context_; }
    // Brings the frame up to date and writes it as a PNG; false when the file cannot be written.
    bool screenshot(const std::filesystem::path& path);

private:
    std::shared_ptr<View> root_;
    Size size_;
    std::unique_ptr<GraphicsContext> context_;
    Renderer renderer_;
};

// For `tovix --screenshot FILE --at SECONDS`: runs the main run loop on its clock for `seconds`, then
// writes what `window` shows on the device's screen to `png` and stops the loop. Answers whether the
// file was written.
bool runHeadless(std::shared_ptr<View> window, core::TimeInterval seconds, const std::filesystem::path& png);

}  // namespace ui
