// Zooming a scroll view's zooming view: the limits, the middle kept, a rectangle brought into view, a pinch
// keeping the content under the fingers, and the delegate's zoom calls in order.

#include "UiTest.h"

#include "platform/ui/ScrollView.h"

using namespace ui;

namespace {

// Hands its content to the scroll view as the view to zoom and keeps its own log. Runs of didZoom
// shrink to one entry, so a test can compare the order of calls without knowing how many steps a
// zoom took.
class Zoomer : public ScrollViewDelegate {
public:
    std::shared_ptr<View> content = View::create({0, 0, 400, 300});
    std::vector<std::string> log;

    std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) override { return content; }
    void scrollViewWillBeginZooming(ScrollView&, View* view) override { log.push_back(view == content.get() ? "willBegin" : "?"); }
    void scrollViewDidZoom(ScrollView&) override {
        if (log.empty() || log.back() != "didZoom") log.push_back("didZoom");
    }
    void scrollViewDidEndZooming(ScrollView&, View*, float scale) override { log.push_back("didEnd " + std::to_string(scale)); }
};

class ScrollViewZoom : public UiTest {
protected:
    std::shared_ptr<ScrollView> scroll = std::make_shared<ScrollView>(Rect(0, 0, 200, 100));
    std::shared_ptr<Zoomer> zoomer = std::make_shared<Zoomer>();

    void SetUp() override {
        UiTest::SetUp();
        scroll->setDelegate(zoomer);
        scroll->addSubview(zoomer->content);
        scroll->setContentSize({400, 300});
        scroll->setMinimumZoomScale(0.25f);
        scroll->setMaximumZoomScale(2);
    }
};

// The scale is held within 0.25 to 2 and applied as a transform: asking for 5 gives 2 and a frame
// of 800 x 600, while the bounds stay 400 x 300.
TEST_F(ScrollViewZoom, TheZoomScaleStaysWithinTheLimitsAndScalesTheViewAndTheContent) {
    struct Case {
        float asked, scale;
    };
    for (const Case& c : {Case{1, 1}, Case{0.5f, 0.5f}, Case{5, 2}, Case{0.1f, 0.25f}}) {
        SCOPED_TRACE(c.asked);
        scroll->setZoomScale(c.asked);
        EXPECT_FLOAT_EQ(scroll->zoomScale(), c.scale);
        EXPECT_EQ(zoomer->content->transformScale(), c.scale);
        EXPECT_EQ(zoomer->content->bounds().size, Size(400, 300)) << "the view's own coordinates stay";
        EXPECT_EQ(zoomer->content->frame(), Rect(0, 0, 400 * c.scale, 300 * c.scale));
        EXPECT_EQ(scroll->contentSize(), zoomer->content->frame().size);
    }
    // Limits that cross: the minimum wins.
    scroll->setMaximumZoomScale(0.2f);
    // 1 is cut to the maximum 0.2, and the minimum then raises it to 0.25.
    scroll->setZoomScale(1);
    EXPECT_FLOAT_EQ(scroll->zoomScale(), 0.25f);
}

TEST_F(ScrollViewZoom, ZoomingKeepsTheMiddleAndARectangleIsBroughtIntoTheMiddle) {
    scroll->setZoomScale(1);
    scroll->setContentOffset({100, 50});  // the middle shows content point (200, 100)
    // The point (200, 100) moves to (400, 200) at scale 2; less half the view, (100, 50), that
    // leaves an offset of (300, 150).
    scroll->setZoomScale(2);
    EXPECT_EQ(scroll->contentOffset(), Point(300, 150));
    EXPECT_EQ(zoomer->content->convertPointTo({200, 100}, scroll.get()), Point(400, 200));

    // (350, 250, 1, 1) asks for more than the maximum; its middle (350.5, 250.5) comes to the view's middle,
    // across only as far as the content's end.
    scroll->zoomToRect({350, 250, 1, 1}, false);
    EXPECT_FLOAT_EQ(scroll->zoomScale(), 2);
    // Across, 350.5 x 2 - 100 = 601 is cut to 800 - 200 = 600. Down, 250.5 x 2 - 50 = 451 is
    // within the limit of 500 and stands.
    EXPECT_EQ(scroll->contentOffset(), Point(600, 451));
    // Both directions ask for the same scale, 200 / 400 and 100 / 200, so the rectangle fills the
    // view exactly.
    scroll->zoomToRect({0, 0, 400, 200}, false);
    EXPECT_FLOAT_EQ(scroll->zoomScale(), 0.5f);
    EXPECT_EQ(scroll->contentOffset(), Point(0, 0));
}

// Zooming counts as under way from the call until the last step. An animated zoom reports its
// steps and one end, but no willBegin, which a pinch does send.
TEST_F(ScrollViewZoom, AnAnimatedZoomArrivesInItsTimeAndEndsOnce) {
    scroll->setZoomScale(0.5f);
    zoomer->log.clear();
    scroll->setZoomScale(2, true);
    EXPECT_TRUE(scroll->isZooming());
    advance(ScrollView::kZoomAnimationDuration / 2);
    EXPECT_GT(scroll->zoomScale(), 0.5f);
    EXPECT_LT(scroll->zoomScale(), 2);
    advance(ScrollView::kZoomAnimationDuration / 2 + 0.05);
    EXPECT_FLOAT_EQ(scroll->zoomScale(), 2);
    EXPECT_FALSE(scroll->isZooming());
    EXPECT_EQ(zoomer->log, (std::vector<std::string>{"didZoom", "didEnd " + std::to_string(2.0f)}));
}

// At 1.5 the content point (50, 50) lies at (75, 75), so the offset has to become (25, 25) for it
// to stay at (50, 50) in the view. Asking for 10 is cut to the maximum of 2.
TEST_F(ScrollViewZoom, APinchKeepsTheContentUnderTheFingers) {
    scroll->setZoomScale(1);
    zoomer->log.clear();
    scroll->beginPinch();
    scroll->pinchTo(1.5f, {50, 50});
    EXPECT_FLOAT_EQ(scroll->zoomScale(), 1.5f);
    // Where the content point (50, 50) shows, from the scroll view's corner.
    const Point shown = zoomer->content->convertPointTo({50, 50}, scroll.get());
    EXPECT_EQ(Point(shown.x - scroll->contentOffset().x, shown.y - scroll->contentOffset().y), Point(50, 50));
    scroll->pinchTo(10, {50, 50});
    EXPECT_FLOAT_EQ(scroll->zoomScale(), 2);
    scroll->endPinch();
    EXPECT_EQ(zoomer->log, (std::vector<std::string>{"willBegin", "didZoom", "didEnd " + std::to_string(2.0f)}));
}

}  // namespace
