#pragma once

#include "platform/core/Clock.h"
#include "platform/ui/Forward.h"
#include "platform/ui/InterfaceOrientation.h"

#include <memory>

// What every tab-bar controller of the process does besides its own work: it turns to portrait and
// upside-down portrait only, and its tab bar slides out below the bottom edge of the controller's view
// and back. Whether the bar is hidden is not kept here: the callers keep that state. A null controller
// does nothing.

// The view that shows the selected tab: the second subview of the controller's view when the first is a
// tab bar, else the first; none when there is no such subview. Callers may set its frame.
std::shared_ptr<ui::View> getContentView(const std::shared_ptr<ui::TabBarController>& tabBarController);

// Gives the content view the frame of `navigationBounds` (the bounds of a tab's navigation controller's
// view) made `taller` points taller, so that it reaches under the tab bar's place when the bar slides away.
// The navigation view follows the content view's size, so its height holds any enlargement made before;
// the height is therefore taken from the room the controller gives its content (its view less the
// platform's tab bar), and a second screen doing this leaves the frame the first one set.
void setContentViewFrameTaller(const std::shared_ptr<ui::TabBarController>& tabBarController,
                               const ui::Rect& navigationBounds, float taller);

// With B the bounds of the controller's view, read anew for every frame set:
// - hidden, animated: in one animation the content view takes B and the bar (B.x, B.height + 50,
//   B.width, 45); when it ends, finished or not, the bar becomes 0 high there at once;
// - hidden, not animated: the bar becomes (B.x, B.height + 50, B.width, 0) at once;
// - shown: the bar goes to (B.x, B.height, B.width, 45) at once, then to (B.x, B.height - 45, B.width, 45),
//   animated or at once. The content view is left as it is.
// Nothing happens while the controller's view has fewer than two subviews. Nothing guards against
// repetition: showing a shown bar puts it below the edge and brings it back.
void setTabBarHidden(const std::shared_ptr<ui::TabBarController>& tabBarController, bool hidden, bool animated);

struct UITabBarControllerHidable {
    static constexpr ui::InterfaceOrientationMask kOrientations =
        ui::OrientationMask::Portrait | ui::OrientationMask::PortraitUpsideDown;  // 6
    static constexpr float kShownHeight = 45;
    static constexpr float kHiddenBelowEdge = 50;
    static constexpr core::TimeInterval kDuration = 0.2;

    // Makes every tab-bar controller answer the two orientation questions: kOrientations, and autorotation on.
    static void install();
};
