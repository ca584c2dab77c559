/*
 * Tests the driver that the other interface tests use to touch views and compare frames. A fixture
 * puts a tall scroll view into a small window and lets a recording delegate write to the shared
 * log; buttons and gesture targets write to the same log, so its order tells who received what and
 * when. The tests cover the path from a point to the view under it, drags with and without a
 * throw, and comparison with a stored image.
 */
#include "UiTest.h"

#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "tests/support/TemporaryFolder.h"

#include <filesystem>
#include <string>

using namespace ui;

namespace {

// A button's way of taking touches: it handles them itself and acts on a lift inside it.
class ButtonLike : public View {
public:
    ButtonLike(Rect frame, std::vector<std::string>& log) : View(frame), log_(log) {}
    void touchesBegan(const TouchSet&) override {}
    void touchesEnded(const TouchSet& t) override {
        Point p = t.front()->locationInView(this);
        // A lift outside the view leaves no entry. The tap count tells the second tap of a double
        // tap from a single one.
        if (pointInside(p)) log_.push_back("pressed " + std::to_string(t.front()->tapCount()));
    }

private:
    std::vector<std::string>& log_;
};

class Recorder : public ScrollViewDelegate {
public:
    explicit Recorder(std::vector<std::string>& log) : log_(log) {}
    void scrollViewDidScroll(ScrollView&) override { log_.push_back("didScroll"); }
    void scrollViewWillBeginDragging(ScrollView&) override { log_.push_back("willBeginDragging"); }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
        log_.push_back(decelerate ? "didEndDragging(YES)" : "didEndDragging(NO)");
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override { log_.push_back("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ScrollView&) override { log_.push_back("didEndDecelerating"); }

private:
    std::vector<std::string>& log_;
};

class Driving : public UiTest {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 160, 240));
    std::shared_ptr<ScrollView> scroll = std::make_shared<ScrollView>(Rect(0, 0, 160, 240));
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>(log);

    void SetUp() override {
        UiTest::SetUp();
        window->setBackgroundColor(Color::whiteColor());
        scroll->setContentSize({160, 2000});
        scroll->setDelegate(recorder);
        window->addSubview(scroll);
    }
};

}  // namespace

TEST_F(Driving, TapsReachTheViewUnderThePointInItsOwnCoordinates) {
    // With the content moved up by 300, the button at content y 320 appears at window y 20, and
    // the tile at 400 appears at 100.
    scroll->setContentOffset({0, 300});
    auto button = std::make_shared<ButtonLike>(Rect(20, 320, 60, 30), log);
    scroll->addSubview(button);
    auto tile = View::create({0, 400, 160, 100});
    scroll->addSubview(tile);
    auto doubleTap = std::make_shared<TapGestureRecognizer>();
    doubleTap->setNumberOfTapsRequired(2);
    doubleTap->addTarget({}, [&](GestureRecognizer&) { log.push_back("double tap"); });
    tile->addGestureRecognizer(doubleTap);
    // Drops what setting the offset may have logged, so that only the touches count.
    log.clear();

    TestDriver driver(window);
    driver.tap(button.get(), {5, 5});  // window (25, 25) with the content scrolled by 300
    // Time has to pass here, or the next tap could count as a continuation of this one. The log
    // shows that it starts again at 1.
    driver.advance(1);
    driver.doubleTap(button.get(), {5, 5});
    driver.tap(nullptr, {10, 10});  // outside the button
    driver.advance(1);
    driver.doubleTap(tile.get(), {80, 50});
    // The single tap gives the first entry, the double tap on the button the next two. The tap
    // beside the button leaves none, and the tile's recognizer fires once for its two taps.
    EXPECT_EQ(log, (std::vector<std::string>{"pressed 1", "pressed 1", "pressed 2", "double tap"}));
}

TEST_F(Driving, DragsGiveTheScrollDelegateTheRealSequenceAndThrowAtTheGivenVelocity) {
    TestDriver driver(window);
    // The finger moves up by 60 points but the content by only 40: the first step of 20 goes into
    // starting the pan, and the two after it are followed.
    driver.drag(scroll.get(), {{80, 200}, {80, 180}, {80, 160}, {80, 140}});
    EXPECT_EQ(collapsed(log), (std::vector<std::string>{"willBeginDragging", "didScroll+", "didEndDragging(NO)"}));
    EXPECT_FLOAT_EQ(scroll->contentOffset().y, 40) << "followed from 10 points on, where the pan began";
    EXPECT_TRUE(driver.settle());
    EXPECT_FLOAT_EQ(scroll->contentOffset().y, 40) << "released at rest, it stays";

    scroll->setContentOffset({0, 60});
    // Cleared after the offset is set, since that scrolls too and would put a didScroll before the
    // drag.
    log.clear();
    // The path is in the scroll view's coordinates as the drag begins: content y 260 is at window y 200.
    driver.drag(scroll.get(), {{80, 260}, {80, 230}, {80, 200}}, {0, -600});
    // Of the two steps of 30, the first starts the pan and the second is followed. With the 10 of
    // the release the offset goes from 60 to 100.
    EXPECT_FLOAT_EQ(scroll->contentOffset().y, 60 + 30 + 10) << "the release step moved 600 / 60 points";
    EXPECT_TRUE(scroll->isDecelerating());
    EXPECT_TRUE(driver.settle());
    EXPECT_FALSE(scroll->isDecelerating());
    // The platform's normal rate keeps 0.998 of the speed every millisecond: 600 / (1 - 0.998) / 1000.
    EXPECT_NEAR(scroll->contentOffset().y, 100 + 300, 15);
    // Unlike the drag released at rest, this one ends with YES and goes on to the two decelerating
    // calls.
    EXPECT_EQ(collapsed(log), (std::vector<std::string>{"willBeginDragging", "didScroll+", "didEndDragging(YES)",
                                                        "willBeginDecelerating", "didScroll+", "didEndDecelerating"}));
}

TEST_F(Driving, ComparesWithReferencesWithinATolerance) {
    TemporaryFolder folder;
    const auto reference = folder / "reference.png";
    auto stripe = View::create({0, 0, 160, 20});
    stripe->setBackgroundColor(Color::rgba(1, 0, 0));
    scroll->addSubview(stripe);
    TestDriver driver(window);

    // Without a reference file the comparison fails and names the path it looked for.
    auto missing = driver.compareWithReference(reference);
    EXPECT_FALSE(missing.matches);
    EXPECT_NE(missing.message.find(reference.string()), std::string::npos) << missing.message;

    ASSERT_TRUE(driver.screenshot(reference));
    EXPECT_TRUE(driver.compareWithReference(reference).matches);

    // A slightly different red passes; a stripe moved by a point does not, and leaves its frame behind.
    stripe->setBackgroundColor(Color::rgba(0.95f, 0, 0));
    auto close = driver.compareWithReference(reference);
    EXPECT_TRUE(close.matches) << close.message;
    // The red differs by about 13 of 255 levels. A difference above 0 shows that the match is due
    // to the tolerance, not to an unchanged frame.
    EXPECT_GT(close.largestDifference, 0);
    // The first red is restored, so that the move alone makes the difference.
    stripe->setBackgroundColor(Color::rgba(1, 0, 0));
    stripe->setFrame({0, 1, 160, 20});
    auto moved = driver.compareWithReference(reference);
    EXPECT_FALSE(moved.matches);
    // The stripe moves from rows 0-19 to rows 1-20, so row 0 loses the red and row 20 gains it,
    // 160 pixels each.
    EXPECT_EQ(moved.differingPixels, 2 * 160) << "the rows at both edges";
    // The message ends with the path of the saved frame, read here as all that follows the last
    // space; the path itself must therefore contain none.
    auto at = moved.message.rfind(' ');
    ASSERT_NE(at, std::string::npos);
    std::filesystem::path actual = moved.message.substr(at + 1);
    EXPECT_TRUE(std::filesystem::exists(actual)) << moved.message;
    // One percent of 160 by 240 pixels is 384, so the 320 that differ are allowed although each is
    // far beyond 16 levels.
    EXPECT_TRUE(driver.compareWithReference(reference, {.channel = 16, .differingShare = 0.01}).matches)
        << "320 of 38400 pixels is within one percent";

    // At scale 2 the same window gives a frame of 320 by 480. It cannot match a reference of 160
    // by 240, and the message must give the size.
    TestDriver larger(window, 2);
    auto sized = larger.compareWithReference(reference);
    EXPECT_FALSE(sized.matches);
    EXPECT_NE(sized.message.find("320x480"), std::string::npos) << sized.message;
    std::filesystem::remove(actual);
}
