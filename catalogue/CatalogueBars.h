#pragma once

#include "platform/ui/Forward.h"

// What the feed, category, search, Explore and favourites screens share of their bars: the tab bar and the
// navigation bar hide together while the content is scrolled up and come back when it is scrolled down, the
// state kept in barsHidden.
class CatalogueBars {
public:
    // Shorter steps between two scroll events leave the bars as they are.
    static constexpr int kBarStep = 2;

    enum class Change { None, Hide, Show };

    // The change a scroll event asks for: y the new vertical offset, the step from `lastContentOffset`
    // (which becomes y) truncated to whole points; only while the finger is down and the step is at least
    // kBarStep either way: Hide when y is past `startContentOffset`, else Show.
    static Change changeDueToScroll(const ui::ScrollView& scrollView, float startContentOffset,
                                    float& lastContentOffset);

    // Both bars out (barsHidden set) or both back (cleared), in one animation. Nothing when barsHidden
    // already says so, unless `force`: then showing asks both bars to show even when they are.
    static void hide(ui::ViewController& screen);
    static void show(ui::ViewController& screen, bool force = false);
};
