/*
 * Checks how a navigation bar is painted and how navigation items turn into its buttons. The
 * painting tests draw a bar into a 320 by 46 context and read single pixels. Two hooks, set on the
 * class and so shared by all bars, shape the result: the draw hook paints first, then the
 * background step paints over it. The item tests push items, change them and read leftView and
 * rightView back, as the bar follows changes to items it already shows.
 */
#include "ControlTestSupport.h"
#include "ControllerTestSupport.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/detail/BarButtonView.h"

using namespace ui;
using controllertest::ControllerTest;
using controltest::drawTree;
using controltest::kBlue;
using controltest::kRed;

namespace {

class NavigationBars : public ControllerTest {
protected:
    std::shared_ptr<NavigationBar> bar = std::make_shared<NavigationBar>();
    // Counts hook calls over all bars, not just the fixture's own.
    int draws = 0;

    // The application's look: its image over the whole bar on every draw, and a blue tint.
    void installRedLook() {
        NavigationBar::setDrawHook([this](NavigationBar& drawn, GraphicsContext& context, const Rect&) {
            ++draws;
            context.fill({0, 0, drawn.frame().width(), drawn.frame().height()}, Color::rgba(1, 0, 0));
            // The tint is set during drawing, so tintColor reads blue only once the bar has been
            // drawn.
            drawn.setTintColor(Color::blueColor());
        });
    }
    std::uint32_t centre(NavigationBar& drawn) {
        // Two rows taller than the 44-point bar; the pixel read, in row 30, lies inside the bar.
        GraphicsContext context({320, 46}, 1);
        drawTree(context, drawn);
        return context.pixel(160, 30);
    }
};

TEST_F(NavigationBars, TheDrawHookPaintsEveryBarOnEveryDraw) {
    installRedLook();
    // A function that does nothing is not the same as no hook: it replaces the standard background
    // step, leaving the red of the draw hook visible.
    NavigationBar::setDrawBackgroundHook([](NavigationBar&, GraphicsContext&, const Rect&, BarStyle) {});
    EXPECT_EQ(centre(*bar), kRed);
    EXPECT_EQ(centre(*bar), kRed);
    EXPECT_EQ(draws, 2);
    EXPECT_EQ(bar->tintColor(), Color::blueColor());
    auto another = std::make_shared<NavigationBar>();
    // The pixel is not needed here; drawing a bar that was never set up is enough to raise the
    // count to 3.
    centre(*another);
    EXPECT_EQ(draws, 3) << "the hook is the look of every bar of the process";
}

TEST_F(NavigationBars, TheStandardBackgroundStepPaintsOverTheHookUntilItIsEmptied) {
    installRedLook();
    EXPECT_NE(centre(*bar), kRed);
    NavigationBar::setDrawBackgroundHook([](NavigationBar&, GraphicsContext&, const Rect&, BarStyle) {});
    EXPECT_EQ(centre(*bar), kRed);
    NavigationBar::setDrawHook({});
    // An empty hook, unlike a function with an empty body, brings the standard background step
    // back.
    NavigationBar::setDrawBackgroundHook({});
    EXPECT_NE(centre(*bar), kRed) << "without hooks the standard look is back";
    // An unpainted pixel reads as 0, so this checks that the standard look really painted
    // something.
    EXPECT_NE(centre(*bar), 0u);
}

TEST_F(NavigationBars, TheBackgroundViewShowsItsImageAndWhatTheScreensAddToIt) {
    auto& background = bar->backgroundView();
    ASSERT_EQ(bar->subviews().front(), background) << "the first subview, at \"_backgroundView\"";
    EXPECT_EQ(background->frame(), bar->bounds());
    background->setImage(controltest::solid(4, 4, kBlue));
    // Rows 44 and 45 lie below the bar's own bounds, so the strip shows only as long as neither
    // the bar nor its background view clips.
    auto strip = ImageView::create({0, 44, 320, 2});
    strip->setBackgroundColor(Color::rgba(1, 0, 0));
    background->addSubview(strip);

    GraphicsContext context({320, 46}, 1);
    drawTree(context, *bar);
    EXPECT_EQ(context.pixel(160, 22), kBlue);
    EXPECT_EQ(context.pixel(160, 45), kRed) << "just below the 44-point bar";
    bar->setFrame({0, 0, 480, 44});
    EXPECT_EQ(background->frame(), Rect(0, 0, 480, 44));
}

TEST_F(NavigationBars, ItemsShowTheirTitleButtonsAndBackButton) {
    auto root = std::make_shared<NavigationItem>("Explore");
    auto top = std::make_shared<NavigationItem>("Results");
    bar->pushNavigationItem(root);
    EXPECT_FALSE(bar->leftView());
    bar->pushNavigationItem(top);
    auto back = std::dynamic_pointer_cast<detail::BarButtonView>(bar->leftView());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->titleForState(ControlState::Normal), "Explore");
    // The back button's look belongs to the item it leads back to, so it is set on root and not on
    // top. The button is fetched again afterwards, since the earlier pointer may no longer be the
    // one shown.
    root->setBackBarButtonItem(BarButtonItem::withTitle("Back", BarButtonItem::Style::Bordered));
    back = std::dynamic_pointer_cast<detail::BarButtonView>(bar->leftView());
    EXPECT_EQ(back->titleForState(ControlState::Normal), "Back");

    auto done = BarButtonItem::withSystemItem(BarButtonItem::SystemItem::Done);
    top->setRightBarButtonItem(done);
    auto button = std::dynamic_pointer_cast<detail::BarButtonView>(bar->rightView());
    ASSERT_TRUE(button);
    EXPECT_EQ(button->titleForState(ControlState::Normal), "Done");
    EXPECT_FLOAT_EQ(button->frame().maxX(), 320 - NavigationBar::kEdgeMargin);
    // The button fetched earlier must follow its item, without being asked for again.
    done->setEnabled(false);
    EXPECT_FALSE(button->isEnabled());

    // Without an action of its own the bar pops its item.
    back->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(bar->topItem(), root);
    // The root has no item below it and no right button of its own; "Done" belonged to the popped
    // item.
    EXPECT_FALSE(bar->leftView());
    EXPECT_FALSE(bar->rightView());
}

TEST_F(NavigationBars, ItemStylesReachTheirButtons) {
    auto item = std::make_shared<NavigationItem>();
    bar->pushNavigationItem(item);
    auto edit = BarButtonItem::withSystemItem(BarButtonItem::SystemItem::Edit);
    auto background = controltest::solid(30, 30, kBlue);
    // The styles are set before the item is given to the bar, so they must be carried over when
    // its button is made.
    edit->setBackgroundImage(background, ControlState::Normal);
    TextAttributes attributes;
    attributes.font = Font::named("HelveticaNeue", 13);
    attributes.textColor = Color::blackColor();
    edit->setTitleTextAttributes(attributes, ControlState::Normal);
    item->setRightBarButtonItem(edit);
    auto button = std::dynamic_pointer_cast<detail::BarButtonView>(bar->rightView());
    ASSERT_TRUE(button);
    EXPECT_EQ(button->backgroundImageForState(ControlState::Normal), background);
    EXPECT_EQ(button->titleColorForState(ControlState::Normal), Color::blackColor());
    EXPECT_EQ(button->titleLabel()->font(), Font::named("HelveticaNeue", 13));
    EXPECT_EQ(edit->titleTextAttributes(ControlState::Normal), attributes);
    // Attributes are kept per state: the getter returns empty ones for Highlighted and does not
    // fall back to those of Normal.
    EXPECT_EQ(edit->titleTextAttributes(ControlState::Highlighted), TextAttributes{});
}

TEST_F(NavigationBars, ItemActionsRunOnlyWhileTheirTargetLives) {
    auto item = BarButtonItem::withSystemItem(BarButtonItem::SystemItem::Action);
    int runs = 0;
    // Only the target's lifetime matters, so a plain int will do. The item must not keep it alive:
    // the reset below drops the last owner, and the second sendAction leaves the count at 1.
    auto target = std::make_shared<int>(0);
    item->setTarget(target, [&](BarButtonItem&) { ++runs; });
    item->sendAction();
    target.reset();
    item->sendAction();
    EXPECT_EQ(runs, 1);
    // An action set without a target has no lifetime to check, so being enabled is what decides:
    // the disabled call leaves the count at 1, the enabled one makes it 2.
    item->setAction([&](BarButtonItem&) { ++runs; });
    item->setEnabled(false);
    item->sendAction();
    EXPECT_EQ(runs, 1);
    item->setEnabled(true);
    item->sendAction();
    EXPECT_EQ(runs, 2);
}

}  // namespace
