/*
 * Builds small trees of views and checks sibling order, ownership, tag search, move callbacks,
 * coordinate conversion, frame and bounds arithmetic, the state shared with the layer, and the
 * text dump. Integer tags identify the views, so an expected order is a plain list of numbers. The
 * callback case has its views write into one common log, cleared after setup, so that it sees the
 * exact interleaving of calls across parent and child.
 */
#include "UiTest.h"

#include "platform/ui/Window.h"

#include <functional>

using namespace ui;

namespace {

std::shared_ptr<View> tagged(int tag, Rect frame = {}) {
    auto v = View::create(frame);
    v->setTag(tag);
    return v;
}

// Runs from back to front: the first tag is the rearmost sibling and the last the frontmost, so
// bringing 2 to the front of 1, 2, 3 gives 1, 3, 2.
std::vector<int> tags(const View& view) {
    std::vector<int> out;
    for (auto& sub : view.subviews()) out.push_back(sub->tag());
    return out;
}

// Logs the moves the tree tells it about.
class HookView : public View {
public:
    // The log is kept by reference: it must outlive the view, and several views can write into it.
    HookView(int tag, std::vector<std::string>& log) : log_(log) { setTag(tag); }

protected:
    void willMoveToSuperview(View* s) override { note("willMoveToSuperview", s ? s->tag() : -1); }
    // Reads the superview back from the tree instead of taking an argument, so the entry also
    // shows that the link had changed before this call. -1 stands for no superview.
    void didMoveToSuperview() override { note("didMoveToSuperview", superview() ? superview()->tag() : -1); }
    void willMoveToWindow(Window* w) override { note("willMoveToWindow", w ? 1 : 0); }
    void didMoveToWindow() override { note("didMoveToWindow", window() ? 1 : 0); }

private:
    void note(const char* what, int arg) {
        log_.push_back(std::to_string(tag()) + " " + what + " " + std::to_string(arg));
    }
    std::vector<std::string>& log_;
};

using ViewTree = UiTest;

TEST_F(ViewTree, SubviewOrderingOperations) {
    struct Case {
        const char* name;
        // The kids carry tags 1 to 3 at indexes 0 to 2. Their shared pointers keep a view alive
        // even after an operation takes it out of the parent.
        std::function<void(View& parent, const std::vector<std::shared_ptr<View>>& kids)> op;
        std::vector<int> order;
    };
    const Case cases[] = {
        {"insert at 0", [](View& p, auto& k) { p.insertSubview(tagged(9), 0); (void)k; }, {9, 1, 2, 3}},
        {"insert past the end appends", [](View& p, auto&) { p.insertSubview(tagged(9), 42); }, {1, 2, 3, 9}},
        {"insert above 1", [](View& p, auto& k) { p.insertSubviewAbove(tagged(9), k[0].get()); }, {1, 9, 2, 3}},
        {"insert below 3", [](View& p, auto& k) { p.insertSubviewBelow(tagged(9), k[2].get()); }, {1, 2, 9, 3}},
        {"insert above a stranger appends",
         [](View& p, auto&) {
             // This view has no superview, so it gives no position among the siblings and 9 goes
             // to the end.
             auto stranger = tagged(8);
             p.insertSubviewAbove(tagged(9), stranger.get());
         },
         {1, 2, 3, 9}},
        {"re-adding moves to the front", [](View& p, auto& k) { p.addSubview(k[0]); }, {2, 3, 1}},
        {"moving a sibling above another", [](View& p, auto& k) { p.insertSubviewAbove(k[0], k[1].get()); }, {2, 1, 3}},
        {"moving a sibling below another", [](View& p, auto& k) { p.insertSubviewBelow(k[2], k[0].get()); }, {3, 1, 2}},
        {"bring to front", [](View& p, auto& k) { p.bringSubviewToFront(k[1].get()); }, {1, 3, 2}},
        {"send to back", [](View& p, auto& k) { p.sendSubviewToBack(k[2].get()); }, {3, 1, 2}},
        {"remove from superview", [](View&, auto& k) { k[1]->removeFromSuperview(); }, {1, 3}},
    };
    for (auto& c : cases) {
        auto parent = View::create();
        std::vector<std::shared_ptr<View>> kids{tagged(1), tagged(2), tagged(3)};
        for (auto& k : kids) parent->addSubview(k);
        c.op(*parent, kids);
        EXPECT_EQ(tags(*parent), c.order) << c.name;
        // The list and the back link must agree for a newly inserted view as well as for a moved
        // one.
        for (auto& sub : parent->subviews()) EXPECT_EQ(sub->superview(), parent) << c.name;
    }
}

TEST_F(ViewTree, AddingMovesAViewAndRefusesCycles) {
    auto a = tagged(1), b = tagged(2), child = tagged(3);
    a->addSubview(child);
    // A view has one superview at a time, so this also takes the child out of a.
    b->addSubview(child);
    EXPECT_TRUE(a->subviews().empty());
    EXPECT_EQ(child->superview(), b);

    child->addSubview(b);  // b is child's ancestor: the tree would own itself
    child->addSubview(child);
    EXPECT_TRUE(child->subviews().empty());
    EXPECT_EQ(b->superview(), nullptr);

    std::weak_ptr<View> weakChild = child;
    child.reset();
    EXPECT_FALSE(weakChild.expired()) << "the superview owns its subviews";
    // The child dies with b only because its link to the superview does not own b; two owning
    // links would keep both alive.
    b.reset();
    EXPECT_TRUE(weakChild.expired());
}

TEST_F(ViewTree, TagSearchFindsTheViewItselfFirstThenDepthFirstInSubviewOrder) {
    // The tree is 7 with subviews 1 and 7; the 1 holds another 7, and the second 7 holds a 5.
    auto root = tagged(7);
    auto first = tagged(1), second = tagged(7), deep = tagged(7), later = tagged(5);
    root->addSubview(first);
    first->addSubview(deep);
    root->addSubview(second);
    second->addSubview(later);
    EXPECT_EQ(root->viewWithTag(7), root);
    EXPECT_EQ(first->viewWithTag(7), deep);
    // With the root no longer matching, the search must descend. Going level by level would find
    // second before deep.
    root->setTag(0);
    EXPECT_EQ(root->viewWithTag(7), deep) << "depth first: the first subview's subtree before the second subview";
    EXPECT_EQ(root->viewWithTag(5), later);
    EXPECT_EQ(root->viewWithTag(998), nullptr);
}

TEST_F(ViewTree, WindowHooksFollowTheSubtreeInOrder) {
    auto window = std::make_shared<Window>(Rect(0, 0, 320, 480));
    window->setTag(100);
    auto parent = std::make_shared<HookView>(1, log);
    auto child = std::make_shared<HookView>(2, log);
    parent->addSubview(child);
    // Adding the child has already logged its own move, which is not part of the sequence checked
    // below.
    log.clear();

    window->addSubview(parent);
    EXPECT_EQ(child->window(), window);
    // Only the moved view hears about its superview, while the window calls reach the whole
    // subtree, parent first. Every "will" for the window comes before the first "did", and the
    // superview's "did" closes the sequence.
    EXPECT_EQ(log, (std::vector<std::string>{"1 willMoveToSuperview 100", "1 willMoveToWindow 1", "2 willMoveToWindow 1",
                                             "1 didMoveToWindow 1", "2 didMoveToWindow 1",
                                             "1 didMoveToSuperview 100"}));
    log.clear();
    parent->removeFromSuperview();
    EXPECT_EQ(child->window(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"1 willMoveToSuperview -1", "1 willMoveToWindow 0", "2 willMoveToWindow 0",
                                             "1 didMoveToWindow 0", "2 didMoveToWindow 0",
                                             "1 didMoveToSuperview -1"}));
}

TEST_F(ViewTree, ConvertsBetweenViewsThroughBoundsOrigins) {
    auto window = std::make_shared<Window>(Rect(0, 0, 320, 480));
    auto content = View::create({10, 20, 300, 400});
    content->setBounds({{0, 100}, {300, 400}});  // scrolled down by 100
    auto tile = View::create({8, 108, 148, 160});
    window->addSubview(content);
    content->addSubview(tile);

    // A null target means window coordinates: (0, 0) is (8, 108) in content, less the bounds
    // origin (0, 100) is (8, 8), plus the frame origin (10, 20) is (18, 28).
    EXPECT_EQ(tile->convertPointTo({0, 0}, nullptr), (Point{18, 28}));
    EXPECT_EQ(tile->convertPointFrom({18, 28}, nullptr), (Point{0, 0}));
    EXPECT_EQ(tile->convertPointTo({5, 5}, content.get()), (Point{13, 113}));
    EXPECT_EQ(content->convertRectFrom({0, 0, 10, 10}, tile.get()), Rect(8, 108, 10, 10));
}

TEST_F(ViewTree, BoundsSizeKeepsTheCentreAndFrameSizeKeepsTheBoundsOrigin) {
    auto v = View::create({10, 10, 100, 100});
    v->setBounds({{5, 5}, {50, 60}});
    // The centre stays at (60, 60), so the new origin is 60 - 50 / 2 = 35 and 60 - 60 / 2 = 30.
    EXPECT_EQ(v->frame(), Rect(35, 30, 50, 60));
    v->setFrame({0, 0, 20, 20});
    EXPECT_EQ(v->bounds(), Rect(5, 5, 20, 20));
    v->setCenter({100, 100});
    EXPECT_EQ(v->frame(), Rect(90, 90, 20, 20));
}

TEST_F(ViewTree, LayerSharesTheBackgroundAndClippingWithItsView) {
    auto v = View::create();
    // Set to another colour first, so the white read back can only have come through the layer.
    v->setBackgroundColor(Color::clear());
    v->layer().setBackgroundColor(Color::whiteColor());
    EXPECT_EQ(v->backgroundColor(), Color::whiteColor()) << "the layer's colour is the view's";
    v->setClipsToBounds(true);
    EXPECT_TRUE(v->layer().masksToBounds());
    v->layer().setMasksToBounds(false);
    EXPECT_FALSE(v->clipsToBounds());
}

TEST_F(ViewTree, DumpShowsClassTagFrameAlphaAndHidden) {
    class Tile : public View {
    public:
        std::string_view className() const override { return "Tile"; }
    };
    auto root = View::create({0, 0, 320, 480});
    auto tile = std::make_shared<Tile>();
    tile->setFrame({8, 8, 148, 164.5f});
    tile->setTag(998);
    tile->setAlpha(0.5f);
    auto hidden = View::create({0, 0, 10, 10});
    hidden->setHidden(true);
    root->addSubview(tile);
    tile->addSubview(hidden);
    // Each level indents by two spaces. Tag, alpha and hidden appear only on the views where this
    // case set them.
    EXPECT_EQ(root->dumpTree(),
              "View frame=(0 0 320 480)\n"
              "  Tile tag=998 frame=(8 8 148 164.5) alpha=0.5\n"
              "    View frame=(0 0 10 10) hidden\n");
}

}  // namespace
