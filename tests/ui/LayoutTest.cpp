/*
 * Checks the two ways a view's size reaches its subviews. Autoresizing masks act at once, so those
 * tests set a superview's frame and read the subview's straight away. Layout passes are queued:
 * setNeedsLayout or a new size marks a view, and the pass runs when advance turns the run loop, or
 * earlier through layoutIfNeeded or flushPendingLayouts. LayoutView writes its name to the
 * fixture's log in each pass, so the log gives both the number and the order of passes.
 */
#include "UiTest.h"

#include <cstdio>

using namespace ui;

namespace {

// %g keeps six significant digits, so comparing these texts forgives float rounding: 10 + 100 * 10
// / 70 becomes "24.2857" on both sides. Four such numbers fit well within 96 characters.
std::string frameText(const Rect& r) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%g %g %g %g)", double(r.x()), double(r.y()), double(r.width()),
                  double(r.height()));
    return buffer;
}

// Counts its layout passes into a shared log.
class LayoutView : public View {
public:
    // The log is held by reference and must outlive the view.
    LayoutView(std::string name, std::vector<std::string>& log, Rect frame = {})
        : View(frame), name_(std::move(name)), log_(log) {}
    std::function<void(LayoutView&)> onLayout;

protected:
    void layoutSubviews() override {
        // The name is logged before onLayout runs, so a parent comes ahead of the subviews it
        // resizes there.
        log_.push_back(name_);
        if (onLayout) onLayout(*this);
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

using Autoresize = UiTest;

TEST_F(Autoresize, MasksShareTheSuperviewsChangeAsThePlatformDoes) {
    using namespace Autoresizing;
    // Superview 100 x 100 grows to 200 x 150; the subview starts at (10, 20, 30, 40), so its margins are
    // 10 left, 60 right, 20 top and 40 bottom.
    struct Case {
        AutoresizingMask mask;
        Rect start, expected;
    };
    const Rect r(10, 20, 30, 40);
    // The width grows by 100 and the height by 50, shared among the flexible parts in proportion
    // to their old sizes. With both margins and the width flexible, 10, 30 and 60 take 10, 30 and
    // 60 of the 100, giving x 20 and width 60. Vertically 20, 40 and 40 take 10, 20 and 20 of the
    // 50, giving y 30 and height 60.
    const Case cases[] = {
        {None, r, r},
        {FlexibleWidth, r, {10, 20, 130, 40}},
        {FlexibleLeftMargin, r, {110, 20, 30, 40}},
        {FlexibleRightMargin, r, r},
        {FlexibleLeftMargin | FlexibleRightMargin, r, {10 + 100.0f * 10 / 70, 20, 30, 40}},
        {FlexibleLeftMargin | FlexibleWidth | FlexibleRightMargin, r, {20, 20, 60, 40}},
        {FlexibleHeight, r, {10, 20, 30, 90}},
        {FlexibleTopMargin, r, {10, 70, 30, 40}},
        {FlexibleTopMargin | FlexibleHeight | FlexibleBottomMargin, r, {10, 30, 30, 60}},
        {FlexibleWidth | FlexibleHeight, r, {10, 20, 130, 90}},
        // Margins of nothing: the change is shared equally.
        {FlexibleLeftMargin | FlexibleRightMargin, {0, 0, 100, 100}, {50, 0, 100, 100}},
        // An empty frame with every part flexible keeps its empty size.
        {FlexibleLeftMargin | FlexibleWidth | FlexibleRightMargin | FlexibleTopMargin | FlexibleBottomMargin,
         {0, 0, 0, 0},
         {0, 0, 0, 0}},
    };
    for (auto& c : cases) {
        auto parent = View::create({0, 0, 100, 100});
        auto child = View::create(c.start);
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        // The subview must already be added and have its mask, because it is this change of size
        // that gets shared out.
        parent->setFrame({0, 0, 200, 150});
        EXPECT_EQ(frameText(child->frame()), frameText(c.expected)) << "mask " << c.mask;
    }
}

TEST_F(Autoresize, ChangesCascadeUnlessTheSuperviewStopsThem) {
    using namespace Autoresizing;
    auto root = View::create({0, 0, 320, 480});
    auto grid = View::create({0, 0, 320, 480});
    auto header = View::create({0, -480, 320, 480});
    grid->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    header->setAutoresizingMask(FlexibleWidth);
    root->addSubview(grid);
    grid->addSubview(header);

    root->setFrame({0, 0, 480, 320});
    EXPECT_EQ(grid->frame(), Rect(0, 0, 480, 320));
    EXPECT_EQ(header->frame(), Rect(0, -480, 480, 480));

    // The flag stops the grid from resizing its subviews, not the grid from following the root:
    // the grid returns to 320 wide while the header stays at 480.
    grid->setAutoresizesSubviews(false);
    root->setFrame({0, 0, 320, 480});
    EXPECT_EQ(grid->frame(), Rect(0, 0, 320, 480));
    EXPECT_EQ(header->frame(), Rect(0, -480, 480, 480));
}

using Layout = UiTest;

TEST_F(Layout, RequestsCoalesceIntoOnePassOnTheRunLoop) {
    auto view = std::make_shared<LayoutView>("grid", log);
    view->setNeedsLayout();
    view->setNeedsLayout();
    view->setNeedsLayout();
    EXPECT_TRUE(log.empty()) << "layout waits for the run loop";
    advance(0);
    EXPECT_EQ(log, std::vector<std::string>{"grid"});
    advance(1);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(Layout, LayoutIfNeededRunsNowFromTheTopmostMarkedAncestorDown) {
    auto parent = std::make_shared<LayoutView>("parent", log);
    auto child = std::make_shared<LayoutView>("child", log);
    auto clean = std::make_shared<LayoutView>("clean", log);
    parent->addSubview(child);
    parent->addSubview(clean);
    advance(0);
    log.clear();

    // The child is marked first, so the order logged below comes from the tree and not from the
    // order of requests.
    child->setNeedsLayout();
    parent->setNeedsLayout();
    child->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"parent", "child"})) << "the parent first; a clean sibling not at all";
    advance(0);
    EXPECT_EQ(log.size(), 2u) << "nothing is left for the queued flush";
}

TEST_F(Layout, ALayoutPassLaysOutSubviewsItResizes) {
    auto parent = std::make_shared<LayoutView>("parent", log, Rect(0, 0, 100, 100));
    auto child = std::make_shared<LayoutView>("child", log, Rect(0, 0, 10, 10));
    parent->addSubview(child);
    // Resizing the child inside its parent's pass asks for the child's own layout, which must run
    // in the same turn of the loop.
    parent->onLayout = [&](LayoutView& self) { child->setFrame({0, 0, self.bounds().width(), 10}); };
    advance(0);
    log.clear();

    parent->setFrame({0, 0, 200, 100});  // a new size asks for layout
    advance(0);
    EXPECT_EQ(log, (std::vector<std::string>{"parent", "child"}));
    EXPECT_EQ(child->frame().width(), 200);

    log.clear();
    parent->setFrame({50, 50, 200, 100});  // a move alone does not
    advance(0);
    EXPECT_TRUE(log.empty());
}

TEST_F(Layout, RendererCanFlushBeforeDrawing) {
    auto view = std::make_shared<LayoutView>("grid", log);
    view->setNeedsLayout();
    View::flushPendingLayouts();
    EXPECT_EQ(log, std::vector<std::string>{"grid"});
    EXPECT_FALSE(view->needsLayout());
}

}  // namespace
