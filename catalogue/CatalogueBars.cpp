/*
 * Judges from successive scroll offsets whether the bars should go or return, which by itself
 * moves nothing, and separately moves both bars in one animation, with barsHidden letting repeated
 * requests fall through.
 */
#include "catalogue/CatalogueBars.h"

#include "shell/Flags.h"
#include "shell/UITabBarControllerHidable.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"

#include <cmath>

CatalogueBars::Change CatalogueBars::changeDueToScroll(const ui::ScrollView& scrollView, float startContentOffset,
                                                       float& lastContentOffset) {
    const float y = scrollView.contentOffset().y;
    const float step = lastContentOffset - y;
    // Stored before the early return, so slow one-point steps never add up to kBarStep.
    lastContentOffset = y;
    if (!scrollView.isTracking() || std::abs(std::trunc(step)) < kBarStep) return Change::None;
    // The position decides, not the direction: with a start of 100, scrolling back from 150 to 130
    // still gives Hide.
    return startContentOffset - y < 0 ? Change::Hide : Change::Show;
}

void CatalogueBars::hide(ui::ViewController& screen) {
    if (barsHidden) return;
    ui::View::beginAnimations();
    barsHidden = 1;
    setTabBarHidden(screen.tabBarController(), true, true);
    if (auto navigation = screen.navigationController()) navigation->setNavigationBarHidden(true, true);
    ui::View::commitAnimations();
}

void CatalogueBars::show(ui::ViewController& screen, bool force) {
    if (!force && !barsHidden) return;
    ui::View::beginAnimations();
    barsHidden = 0;
    setTabBarHidden(screen.tabBarController(), false, true);
    if (auto navigation = screen.navigationController()) navigation->setNavigationBarHidden(false, true);
    ui::View::commitAnimations();
}
