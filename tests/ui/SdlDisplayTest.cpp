/*
 * Feeds made-up SDL events into the queue and checks what the display makes of them: touches in
 * points, drags from the wheel, pinches, text and closing, besides when a frame is drawn and how
 * big the window gets. Events pushed by a test take effect in the next call to frame(), which
 * moves test time on by one frame interval. The fixture opens a real SDL window, so its tests are
 * skipped where no display is available, and it empties the queue first because events from the
 * window system would mix with the pushed ones.
 */
#include "UiTest.h"

#include "platform/core/Device.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SdlDisplay.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include <SDL.h>

#include <cstring>

using namespace ui;

namespace {

class Pressable : public View {
public:
    Pressable(Rect frame, std::vector<std::string>& log) : View(frame), log_(log) {}
    void touchesBegan(const TouchSet& t) override { note("began", t); }
    void touchesMoved(const TouchSet& t) override { note("moved", t); }
    void touchesEnded(const TouchSet& t) override { note("ended", t); }
    void insertText(std::string_view text) override { log_.push_back("text " + std::string(text)); }
    void deleteBackward() override { log_.push_back("backspace"); }

private:
    void note(const char* what, const TouchSet& t) {
        Point p = t.front()->locationInWindow();
        log_.push_back(std::string(what) + " " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
    }
    std::vector<std::string>& log_;
};

// SDL copies the event into its queue and returns 1 when it was taken; 0 would mean an event
// filter dropped it. A failed ASSERT leaves just this helper, not the test that called it.
void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

SDL_Event button(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// The button state is left unset, so whether a motion is a touch has to follow from the down and
// up events before it.
SDL_Event motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event wheel(int x, int y, float lines) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = int(lines);
    // A small step such as -0.25 becomes 0 in the whole-number field, so preciseY is what carries
    // it.
    e.wheel.preciseY = lines;
    e.wheel.mouseX = x;
    e.wheel.mouseY = y;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return e;
}

SDL_Event key(Uint32 type, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    return e;
}

// x and y are fractions of the window, 0 to 1: in 320 x 480, (0.5, 0.75) is the point (160, 360).
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Other test programs open their windows on the same virtual display and take the focus from this one; a
// lost focus cancels the touches and the wheel, which these cases do not test, so the server's word of it is dropped.
int SDLCALL dropFocusChanges(void*, SDL_Event* e) {
    return !(e->type == SDL_WINDOWEVENT &&
             (e->window.event == SDL_WINDOWEVENT_FOCUS_LOST || e->window.event == SDL_WINDOWEVENT_FOCUS_GAINED));
}

// A phone-sized window: a scroll view over the upper half, a pressable view below it.
class SdlWindow : public UiTest {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 320, 480));
    std::shared_ptr<ScrollView> scroll = std::make_shared<ScrollView>(Rect(0, 0, 320, 240));
    std::shared_ptr<Pressable> pressable = std::make_shared<Pressable>(Rect(0, 240, 320, 240), log);
    std::unique_ptr<SdlDisplay> display;

    void SetUp() override {
        UiTest::SetUp();
        std::string why;
        if (!SdlDisplay::available(&why)) GTEST_SKIP() << why;
        scroll->setContentSize({320, 2000});
        window->addSubview(scroll);
        window->addSubview(pressable);
        window->setBackgroundColor(Color::whiteColor());
        display = SdlDisplay::open(window, &why);
        ASSERT_TRUE(display) << why;
        SDL_SetEventFilter(&dropFocusChanges, nullptr);
        quiet();
    }
    // The real pointer out of the window's way (it opens centred), and the server's own events dropped.
    static void quiet() {
        // The order matters: moving the pointer causes events of its own, pumping brings what the
        // window system has sent into SDL's queue, and flushing then throws it away. Flushing
        // first would leave those events for the test.
        SDL_WarpMouseGlobal(0, 0);
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        SDL_SetEventFilter(nullptr, nullptr);
        display.reset();
        UiTest::TearDown();
    }
    void frame() { advance(SdlDisplay::kFrameInterval); }

    struct Zoomer : ScrollViewDelegate {
        std::vector<std::string>& log;
        std::shared_ptr<View> content = View::create({0, 0, 640, 480});
        explicit Zoomer(std::vector<std::string>& l) : log(l) {}
        std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) override { return content; }
        void scrollViewWillBeginZooming(ScrollView&, View*) override { log.push_back("willBeginZooming"); }
        void scrollViewDidEndZooming(ScrollView&, View*, float) override { log.push_back("didEndZooming"); }
        void scrollViewWillBeginDragging(ScrollView&) override { log.push_back("willBeginDragging"); }
    };
    // The scroll view over a 640 x 480 view that zooms from 0.5 (where it fits) to 2.
    std::shared_ptr<Zoomer> makeZoomable() {
        auto zoomer = std::make_shared<Zoomer>(log);
        scroll->setDelegate(zoomer);
        scroll->addSubview(zoomer->content);
        scroll->setContentSize({640, 480});
        scroll->setMinimumZoomScale(0.5f);
        scroll->setMaximumZoomScale(2);
        // At 0.5 the view is 320 x 240, just the size of the scroll view. Setting the scale
        // directly adds nothing to the log, so the tests start with an empty one.
        scroll->setZoomScale(0.5f);
        return zoomer;
    }
};

}  // namespace

// Does not use the fixture, as that would open a display. The three variables are saved, removed
// and put back, and the availability check has to read them at the time of the call for this to
// work. With EXPECT rather than ASSERT, a failure still reaches the line that restores them.
TEST(SdlDisplayAvailability, SaysWhyThereIsNoDisplay) {
    const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* name : names) {
        if (const char* v = std::getenv(name)) saved.emplace_back(name, v);
        ::unsetenv(name);
    }
    std::string why;
    EXPECT_FALSE(SdlDisplay::available(&why));
    EXPECT_EQ(why, "no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
    std::string error;
    EXPECT_EQ(SdlDisplay::open(std::make_shared<Window>(Rect(0, 0, 320, 480)), &error), nullptr);
    EXPECT_EQ(error, why);
    for (auto& [name, value] : saved) ::setenv(name.c_str(), value.c_str(), 1);
}

// The one window the display opened.
SDL_Window* tovixWindow() {
    for (Uint32 id = 1; id < 64; ++id) {
        if (SDL_Window* w = SDL_GetWindowFromID(id); w && std::strcmp(SDL_GetWindowTitle(w), "Tovix") == 0) return w;
    }
    return nullptr;
}

TEST_F(SdlWindow, PresentsFramesOnlyWhenSomethingChanged) {
    SDL_Window* sdl = tovixWindow();
    ASSERT_TRUE(sdl);
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 480);
    // Counted as drawn frames: the window system may uncover the window at any time, which presents
    // the last frame again without drawing it.
    frame();
    EXPECT_EQ(display->framesRendered(), 1u);
    EXPECT_GE(display->framesPresented(), 1u);
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(display->framesRendered(), 1u) << "idle";
    pressable->setBackgroundColor(Color::rgba(1, 0, 0));
    frame();
    EXPECT_EQ(display->framesRendered(), 2u);
    // What SDL shows, read back: Cairo's bytes went over unchanged.
    std::uint32_t shown = 0;
    // One pixel at (5, 300), inside the pressable view's half, read as 4 bytes per row; 0xffff0000
    // is opaque red in ARGB order.
    SDL_Rect one{5, 300, 1, 1};
    ASSERT_EQ(SDL_RenderReadPixels(SDL_GetRenderer(sdl), &one, SDL_PIXELFORMAT_ARGB8888, &shown, 4), 0) << SDL_GetError();
    EXPECT_EQ(shown, 0xffff0000u);
    scroll->setContentOffset({0, 300}, true);
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_GE(display->framesRendered(), 2u + 17) << "every step of a 0.3 s scroll";
    EXPECT_FLOAT_EQ(scroll->contentOffset().y, 300);
}

TEST_F(SdlWindow, MouseAndFingersAreTouchesInPoints) {
    push(button(SDL_MOUSEBUTTONDOWN, 10, 250));
    push(motion(20, 260));
    push(button(SDL_MOUSEBUTTONUP, 20, 260));
    push(motion(30, 270));  // no button down: nothing
    push(finger(SDL_FINGERDOWN, 7, 0.5f, 0.75f));
    push(finger(SDL_FINGERUP, 7, 0.5f, 0.75f));
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"began 10,250", "moved 20,260", "ended 20,260", "began 160,360",
                                             "ended 160,360"}));
}

TEST_F(SdlWindow, TheWheelDragsTheScrollViewUnderThePointer) {
    std::vector<std::string> events;
    struct Delegate : ScrollViewDelegate {
        std::vector<std::string>& log;
        explicit Delegate(std::vector<std::string>& l) : log(l) {}
        void scrollViewWillBeginDragging(ScrollView&) override { log.push_back("willBeginDragging"); }
        void scrollViewDidEndDragging(ScrollView&, bool d) override { log.push_back(d ? "end(YES)" : "end(NO)"); }
    };
    auto delegate = std::make_shared<Delegate>(events);
    scroll->setDelegate(delegate);

    push(wheel(100, 400, -2));  // over the pressable view: nothing scrolls
    frame();
    EXPECT_FLOAT_EQ(scroll->contentOffset().y, 0);
    // Two lines move the content 80 points, 40 a line. A wheel sends no release, so the drag stays
    // open and is ended after some frames without a wheel event.
    push(wheel(100, 100, -2));  // two lines towards the user: the content moves up
    frame();
    EXPECT_FLOAT_EQ(scroll->contentOffset().y, 80);
    EXPECT_TRUE(scroll->isDragging());
    for (int i = 0; i < 6; ++i) frame();
    EXPECT_FALSE(scroll->isDragging()) << "the wheel came to rest";
    EXPECT_FALSE(scroll->isDecelerating()) << "one turn throws nothing";
    EXPECT_EQ(events, (std::vector<std::string>{"willBeginDragging", "end(NO)"}));

    // A trackpad's stream of small steps keeps its speed when it stops.
    for (int i = 0; i < 6; ++i) {
        // A quarter line is 10 points, so six of them add 60. They come one a frame, which gives
        // the drag a speed to end with, unlike the single turn above.
        push(wheel(100, 100, -0.25f));
        frame();
    }
    EXPECT_FLOAT_EQ(scroll->contentOffset().y, 80 + 60);
    for (int i = 0; i < 6; ++i) frame();
    EXPECT_TRUE(scroll->isDecelerating());
    EXPECT_EQ(events.back(), "end(YES)");
}

TEST_F(SdlWindow, TwoFingersOnATouchScreenPinch) {
    auto zoomer = makeZoomable();
    push(finger(SDL_FINGERDOWN, 7, 0.25f, 0.25f));  // (80, 120) and (240, 120): 160 points apart
    push(finger(SDL_FINGERDOWN, 8, 0.75f, 0.25f));
    frame();
    for (int i = 1; i <= 10; ++i) {
        // Each finger moves 0.0125 x 320 = 4 points a step, so the gap grows by 8: 168 after the
        // first step, 240 after the tenth. The scale is measured from 168, the gap at which the
        // pinch began, giving 0.5 x 240 / 168, about 0.714.
        push(finger(SDL_FINGERMOTION, 7, 0.25f - 0.0125f * float(i), 0.25f));
        push(finger(SDL_FINGERMOTION, 8, 0.75f + 0.0125f * float(i), 0.25f));
        frame();
    }
    push(finger(SDL_FINGERUP, 7, 0.125f, 0.25f));
    push(finger(SDL_FINGERUP, 8, 0.875f, 0.25f));
    frame();
    // Begun at 168 points apart, let go at 240.
    EXPECT_NEAR(scroll->zoomScale(), 0.5f * 240 / 168, 1e-3f);
    EXPECT_EQ(log, (std::vector<std::string>{"willBeginZooming", "didEndZooming"}));
}

TEST_F(SdlWindow, CtrlAndTheWheelPinchAboutThePointerUntilQuietOrCtrlIsLetGo) {
    auto zoomer = makeZoomable();
    const Point pointer{100, 100};
    // A null view stands for window coordinates. This is the content point under the pointer
    // before zooming, looked up again afterwards to see that it has not moved.
    const Point content = zoomer->content->convertPointFrom(pointer, nullptr);

    // A pushed event does not change SDL's own keyboard state, so the display has to learn about
    // Ctrl from the key events themselves.
    push(key(SDL_KEYDOWN, SDLK_LCTRL));
    push(wheel(int(pointer.x), int(pointer.y), 2));  // two lines away from the user: in
    frame();
    // Each line multiplies the scale by 1.1: two give 0.605, a third 0.6655, and one line back
    // divides by it again.
    EXPECT_NEAR(scroll->zoomScale(), 0.5f * 1.1f * 1.1f, 1e-4f);
    EXPECT_TRUE(scroll->isZooming());
    Point shown = zoomer->content->convertPointTo(content, nullptr);
    EXPECT_NEAR(shown.x, pointer.x, 0.01f) << "about the pointer";
    EXPECT_NEAR(shown.y, pointer.y, 0.01f);
    push(wheel(int(pointer.x), int(pointer.y), 1));
    frame();
    EXPECT_NEAR(scroll->zoomScale(), 0.5f * 1.1f * 1.1f * 1.1f, 1e-4f) << "the same pinch goes on";
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_FALSE(scroll->isZooming()) << "the wheel fell quiet";

    push(wheel(int(pointer.x), int(pointer.y), -1));
    frame();
    EXPECT_TRUE(scroll->isZooming());
    // Letting Ctrl go ends the pinch at once, without the wait for quiet.
    push(key(SDL_KEYUP, SDLK_LCTRL));
    frame();
    EXPECT_FALSE(scroll->isZooming()) << "Ctrl let go";
    const float scale = scroll->zoomScale();
    EXPECT_NEAR(scale, 0.5f * 1.1f * 1.1f, 1e-4f);

    push(wheel(int(pointer.x), int(pointer.y), -1));  // without Ctrl the wheel drags
    frame();
    EXPECT_FLOAT_EQ(scroll->zoomScale(), scale);
    EXPECT_EQ(log, (std::vector<std::string>{"willBeginZooming", "didEndZooming", "willBeginZooming", "didEndZooming",
                                             "willBeginDragging"}));
    for (int i = 0; i < 6; ++i) frame();
}

TEST_F(SdlWindow, TextGoesToTheFirstResponderAndClosingToTheHandler) {
    window->setFirstResponder(pressable);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // Two characters in three UTF-8 bytes; they must arrive whole in a single insertText.
    std::strcpy(text.text.text, "h\xc3\xa9");
    push(text);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_BACKSPACE;
    push(key);
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"text h\xc3\xa9", "backspace"}));

    int closed = 0;
    display->setCloseHandler([&] { ++closed; });
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    frame();
    frame();
    EXPECT_EQ(closed, 1);
}

TEST_F(SdlWindow, AScreenTooSmallForTheDeviceShowsTheFrameScaledDown) {
    // tovixWindow() finds its window by title, so the fixture's one is closed before another
    // opens.
    display.reset();
    core::Device::current().setIdiom(core::Device::Idiom::Pad);
    core::Device::current().setScale(2);
    auto tablet = std::make_shared<Window>(Rect(0, 0, 768, 1024));
    auto target = std::make_shared<Pressable>(Rect(0, 0, 768, 1024), log);
    tablet->addSubview(target);
    std::string why;
    display = SdlDisplay::open(tablet, &why);
    // The device is shared by the whole program. Putting it back before the ASSERT keeps a failed
    // open from leaving a tablet behind for later tests.
    core::Device::current().reset();
    ASSERT_TRUE(display) << why;
    SDL_Rect usable;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    int w = 0, h = 0;
    SDL_GetWindowSize(tovixWindow(), &w, &h);
    // 768 x 1024 points at scale 2 would take 1536 x 2048 pixels; the window is held to the usable
    // screen, with the 3:4 shape kept to within rounding.
    EXPECT_LE(w, std::min(1536, usable.w));
    EXPECT_LE(h, std::min(2048, usable.h));
    EXPECT_NEAR(double(w) / h, 0.75, 0.01);
    quiet();
    // Half of 768 is 384 and a quarter of 1024 is 256, however far the window was scaled down.
    push(button(SDL_MOUSEBUTTONDOWN, w / 2, h / 4));
    frame();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "began 384,256") << "the window's middle column, a quarter down, in points";
}
