/*
 * Checks the status bar in three ways: the clock text, the look worked out from the application's
 * settings and the time, and the pixels drawn over a window. The fixture shows a red root view on
 * a headless display, so a pixel near the top tells whether the bar or the view is there. Looks
 * are read against the loop's clock, so a test moves a fade along by advancing time, without
 * drawing.
 */
#include "ControllerTestSupport.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/HeadlessDisplay.h"
#include "platform/ui/StatusBar.h"

#include <cstdlib>
#include <ctime>

using namespace ui;
using controllertest::ControllerTest;

namespace {

class StatusBars : public ControllerTest {
protected:
    std::shared_ptr<controllertest::Screen> root = screen("root");
    std::unique_ptr<HeadlessDisplay> display;

    void SetUp() override {
        ControllerTest::SetUp();
        show(root);
        root->view()->setBackgroundColor(Color::rgba(1, 0, 0));
        display = std::make_unique<HeadlessDisplay>(window, Size{320, 480}, 1);
        display->setDrawsStatusBar(true);
    }

    StatusBar::Look look() { return StatusBar::look(application(), loop.now(), 0); }
    std::uint32_t topPixel() {
        // The frame holds the last drawing, so it is brought up to date before the pixel is read.
        display->renderIfNeeded();
        return display->frame().pixel(1, 1);
    }
};

// Pixels are 32 bits with alpha on top, then red, green and blue: 0xffff0000 is opaque red.
std::uint32_t red(std::uint32_t p) { return (p >> 16) & 0xff; }
std::uint32_t green(std::uint32_t p) { return (p >> 8) & 0xff; }

}  // namespace

TEST(StatusBarClock, ShowsHoursAndMinutesOnATwelveHourClock) {
    const char* zone = std::getenv("TZ");
    // The value is copied because setenv may invalidate the pointer that getenv returned. The zone
    // is process-wide, so the test puts it back at the end, and tzset makes the C library take up
    // each change.
    const std::string saved = zone ? zone : "";
    setenv("TZ", "UTC", 1);
    tzset();
    struct Case { std::time_t clock; const char* text; };
    // The hour 0 and the hour 12 both read 12, and 13 reads 1. Seconds are dropped, not rounded:
    // 23:59:59 is still 11:59.
    const Case cases[] = {
        {5 * 60, "12:05 AM"}, {9 * 3600 + 41 * 60, "9:41 AM"}, {12 * 3600, "12:00 PM"},
        {23 * 3600 + 59 * 60 + 59, "11:59 PM"}, {13 * 3600 + 7 * 60, "1:07 PM"},
    };
    for (const Case& c : cases) EXPECT_EQ(StatusBar::timeText(c.clock), c.text) << c.clock;
    if (zone)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(StatusBars, TheLookFollowsTheApplicationAndFadesWhenAskedTo) {
    auto& app = application();
    EXPECT_EQ(look().alpha, 1);
    EXPECT_EQ(look().style, StatusBarStyle::Default);
    EXPECT_FALSE(look().networkActivity);
    app.setNetworkActivityIndicatorVisible(true);
    app.setStatusBarStyle(StatusBarStyle::BlackOpaque);
    EXPECT_TRUE(look().networkActivity);
    EXPECT_EQ(look().style, StatusBarStyle::BlackOpaque);

    app.setStatusBarHidden(true, StatusBarAnimation::None);
    // The activity indicator and the black style are still set here, so a fully hidden bar's look
    // carries neither of them.
    EXPECT_EQ(look(), StatusBar::Look{}) << "hidden at once";
    app.setStatusBarHidden(false, StatusBarAnimation::Fade);
    EXPECT_EQ(look().alpha, 0);
    advance(StatusBar::kFadeDuration / 2);
    EXPECT_NEAR(look().alpha, 0.5, 0.01);
    // One and a half durations have now passed since the fade began, so alpha must stop at 1.
    advance(StatusBar::kFadeDuration);
    EXPECT_EQ(look().alpha, 1);
    // The second argument can also be a bool, where true fades. After a quarter of the duration
    // alpha has fallen to 0.75.
    app.setStatusBarHidden(true, true);
    advance(StatusBar::kFadeDuration / 4);
    EXPECT_NEAR(look().alpha, 0.75, 0.01) << "fading out over what the window shows";
    advance(StatusBar::kFadeDuration);
    EXPECT_EQ(look(), StatusBar::Look{});
    app.setStatusBarHidden(false, false);
    app.setNetworkActivityIndicatorVisible(false);
    app.setStatusBarStyle(StatusBarStyle::Default);
}

// Over the top of the window, in its style; a display that leaves it out (a frame compared with a
// reference) shows the window alone. A change of the bar alone asks for a frame.
TEST_F(StatusBars, IsDrawnOverTheWindowsTopInItsStyle) {
    auto& app = application();
    const std::uint32_t silver = topPixel();
    EXPECT_GT(red(silver), 200u);
    EXPECT_EQ(red(silver), green(silver)) << std::hex << silver;

    app.setStatusBarStyle(StatusBarStyle::BlackOpaque);
    // Asked before the pixel is read, since topPixel draws the frame and so meets the request.
    EXPECT_TRUE(display->needsFrame());
    EXPECT_EQ(topPixel(), 0xff000000u);
    app.setStatusBarStyle(StatusBarStyle::BlackTranslucent);
    app.setStatusBarHidden(false, StatusBarAnimation::None);

    // Where the activity indicator goes, it shows once visible.
    display->renderIfNeeded();
    // The pixel is taken with the same style before and after, so the indicator alone can account
    // for a difference.
    const std::uint32_t before = display->frame().pixel(82, 10);
    app.setNetworkActivityIndicatorVisible(true);
    EXPECT_TRUE(display->needsFrame());
    display->renderIfNeeded();
    EXPECT_NE(display->frame().pixel(82, 10), before);
    app.setNetworkActivityIndicatorVisible(false);

    app.setStatusBarHidden(true, StatusBarAnimation::None);
    EXPECT_EQ(topPixel(), 0xffff0000u) << "hidden: the root view, which takes the room";
    app.setStatusBarHidden(false, StatusBarAnimation::None);
    app.setStatusBarStyle(StatusBarStyle::Default);

    display->setDrawsStatusBar(false);
    display->render();
    // The application still counts the bar as shown, so the root view keeps below it and its red
    // does not reach this pixel.
    EXPECT_EQ(display->frame().pixel(1, 1), 0xff000000u) << "the window's own top: the display's black";
}
