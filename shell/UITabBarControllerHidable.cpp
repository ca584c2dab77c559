/*
 * Slides a tab-bar controller's bar out of sight and back, and sizes the content view beside it.
 * The functions keep no state of their own: they work from the controller's current subviews and
 * bounds. Finding the content view is the common step for resizing it and for hiding the bar with
 * animation.
 */
#include "shell/UITabBarControllerHidable.h"

#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"

namespace {

using Hidable = UITabBarControllerHidable;

// The top edge lies 50 points below the view's bottom: in a view 480 high the bar goes to y 530,
// whatever height it is given.
ui::Rect hiddenFrame(const ui::Rect& b, float height) {
    return {b.x(), b.height() + Hidable::kHiddenBelowEdge, b.width(), height};
}

}  // namespace

void UITabBarControllerHidable::install() {
    ui::TabBarController::setSupportedInterfaceOrientationsHook([](const ui::TabBarController&) { return kOrientations; });
    ui::TabBarController::setShouldAutorotateHook([](const ui::TabBarController&) { return true; });
}

std::shared_ptr<ui::View> getContentView(const std::shared_ptr<ui::TabBarController>& tabBarController) {
    if (!tabBarController) return nullptr;
    const auto& subviews = tabBarController->view()->subviews();
    if (subviews.empty()) return nullptr;
    // The tab bar may come first among the subviews, in which case the content is the one after
    // it.
    if (std::dynamic_pointer_cast<ui::TabBar>(subviews[0])) return subviews.size() > 1 ? subviews[1] : nullptr;
    return subviews[0];
}

void setContentViewFrameTaller(const std::shared_ptr<ui::TabBarController>& tabBarController,
                               const ui::Rect& navigationBounds, float taller) {
    const std::shared_ptr<ui::View> content = getContentView(tabBarController);
    if (!content) return;
    // Origin and width come from the navigation bounds; only the height is worked out afresh, so
    // calling this again with the same arguments gives the same frame.
    ui::Rect frame = navigationBounds;
    frame.size.height =
        tabBarController->view()->bounds().height() - ui::TabBarController::kTabBarHeight + taller;
    content->setFrame(frame);
}

void setTabBarHidden(const std::shared_ptr<ui::TabBarController>& tabBarController, bool hidden, bool animated) {
    if (!tabBarController) return;
    const std::shared_ptr<ui::View> view = tabBarController->view();
    // With two subviews or more, the content lookup below has a view to find even when the first
    // one is the tab bar.
    if (view->subviews().size() < 2) return;
    const std::shared_ptr<ui::View> content = getContentView(tabBarController);
    const std::shared_ptr<ui::TabBar> tabBar = tabBarController->tabBar();

    if (hidden && animated) {
        // The completion holds weak references so that a pending animation does not by itself keep
        // the view or the bar alive.
        std::weak_ptr<ui::View> weakView = view;
        std::weak_ptr<ui::TabBar> weakBar = tabBar;
        ui::View::animate(
            Hidable::kDuration,
            [&] {
                content->setFrame(view->bounds());
                tabBar->setFrame(hiddenFrame(view->bounds(), Hidable::kShownHeight));
            },
            [weakView, weakBar](bool) {
                auto view = weakView.lock();
                auto bar = weakBar.lock();
                if (!view || !bar) return;
                // A show that came before this hide ended has the bar back above the edge: flattening
                // it now would leave an invisible bar that its callers believe shown.
                if (bar->frame().y() < view->bounds().height()) return;
                // In a view 480 high, a bar still hidden is at y 530 and gets here; one shown
                // again is at 435 and has already returned above.
                bar->setFrame(hiddenFrame(view->bounds(), 0));
            });
    } else if (hidden) {
        tabBar->setFrame(hiddenFrame(view->bounds(), 0));
    } else {
        const ui::Rect b = view->bounds();
        // The bar first regains its full height just below the edge, since a hide may have left it
        // 0 high and further down. The slide then covers exactly its own 45 points, from y 480 to
        // 435 in a view 480 high.
        tabBar->setFrame({b.x(), b.height(), b.width(), Hidable::kShownHeight});
        auto show = [&] {
            const ui::Rect b = view->bounds();
            tabBar->setFrame({b.x(), b.height() - Hidable::kShownHeight, b.width(), Hidable::kShownHeight});
        };
        if (animated) {
            ui::View::animate(Hidable::kDuration, show);
        } else {
            show();
        }
    }
}
