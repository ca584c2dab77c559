/*
 * Finds the controls overlay inside a player view by one of two rules, chosen by comparing the
 * system version with a minimum. Versions are split into numbers first, so the comparison is not
 * alphabetical.
 */
#include "viewer/PlayerControls.h"

#include "platform/core/Device.h"
#include "platform/media/MovieControlsOverlay.h"
#include "platform/ui/View.h"

#include <cstdlib>
#include <vector>

namespace {

std::vector<long> versionParts(std::string_view version) {
    std::vector<long> parts;
    std::size_t start = 0;
    while (start <= version.size()) {
        // Clamping to the size makes the last part end the loop: "6.0" gives 6 and 0. Empty text
        // gives a single 0.
        const std::size_t dot = std::min(version.find('.', start), version.size());
        long part = 0;
        for (char c : version.substr(start, dot - start)) {
            if (c < '0' || c > '9') break;
            // Further digits are dropped once a part reaches a million, so it stays below ten
            // million and cannot overflow.
            if (part < 1'000'000) part = part * 10 + (c - '0');
        }
        parts.push_back(part);
        start = dot + 1;
    }
    return parts;
}

}  // namespace

bool PlayerControls::isVersionAtLeast(std::string_view version, std::string_view minimum) {
    const auto a = versionParts(version), b = versionParts(minimum);
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        // Padding with zeros makes "6" equal to "6.0", which counts as at least.
        const long x = i < a.size() ? a[i] : 0, y = i < b.size() ? b[i] : 0;
        if (x != y) return x > y;
    }
    return true;
}

std::shared_ptr<ui::View> PlayerControls::taggedOverlayOf(const std::shared_ptr<ui::View>& playerView) {
    if (!playerView || playerView->subviews().empty()) return nullptr;
    return playerView->subviews().front()->viewWithTag(kOverlayTag);
}

std::shared_ptr<ui::View> PlayerControls::overlayOf(const std::shared_ptr<ui::View>& playerView) {
    if (isVersionAtLeast(core::Device::current().systemVersion(), kOverlayMinimumVersion)) return taggedOverlayOf(playerView);
    std::shared_ptr<ui::View> found;
    if (!playerView) return found;
    for (const auto& first : playerView->subviews())
        for (const auto& second : first->subviews())
            for (const auto& third : second->subviews())
                if (third->className().ends_with("Overlay")) found = third;
    return found;
}

bool PlayerControls::isOverlayClass(const ui::View* view) {
    // The cast gives null for a null view, so that answers false.
    return dynamic_cast<const media::MovieControlsOverlay*>(view) != nullptr;
}
