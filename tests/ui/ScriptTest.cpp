/*
 * Checks the script language as text and then as played input. The parser tests write a parsed
 * script back out through described() and compare that with the expected lines, or compare the
 * exact error message. The playing tests send a script through Script::parse and a ScriptPlayer
 * into a window, where a Recording view notes what reaches it in the log that the quit and failure
 * handlers also write to. One list therefore shows the order of input, failures and the end, with
 * times counted from the start of the script.
 */
#include "UiTest.h"

#include "platform/ui/Script.h"
#include "platform/ui/ScriptPlayer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace ui;

namespace {

namespace fs = std::filesystem;

// Inherits the call operators of several lambdas, so overload resolution picks the one for the
// type std::visit hands over. A step type without a handler here does not compile, which is a
// reminder to extend described() along with the script language.
template <typename... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
// Lets Overloaded{...} be written without template arguments; C++17 does not deduce them for an
// aggregate by itself.
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

// These words are the ones the script language uses for its keys, so a parsed key reads back as it
// was written.
std::string keyName(Key key) {
    switch (key) {
        case Key::Return: return "Return";
        case Key::Backspace: return "Backspace";
        case Key::Escape: return "Escape";
        case Key::Tab: return "Tab";
    }
    // Reached by a value outside the cases above; without it control would run off the end of a
    // function that returns a value.
    return "?";
}

// %g keeps six significant digits and drops trailing zeros: 480 stays "480", and 2.2333333 becomes
// "2.23333". That also hides the small errors of times added up frame by frame, so the logs can be
// compared as text.
std::string number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// "SECONDS ACTION ARGS @LINE", one step a line, as the parser understood it.
std::string described(const Script& script) {
    std::string out;
    for (const Script::Step& step : script.steps()) {
        out += number(step.at) + ' ';
        // Typed text goes between brackets so that spaces show: "type Hello,  world  " has to come
        // back as [Hello,  world], with the inner spaces kept and the trailing ones gone.
        out += std::visit(Overloaded{
                              [](const Script::Tap& t) { return "tap " + number(t.point.x) + ',' + number(t.point.y); },
                              [](const Script::Drag& d) {
                                  return "drag " + number(d.from.x) + ',' + number(d.from.y) + ' ' + number(d.to.x) +
                                         ',' + number(d.to.y) + ' ' + number(d.seconds);
                              },
                              [](const Script::Pinch& p) {
                                  return "pinch " + number(p.centre.x) + ',' + number(p.centre.y) + ' ' +
                                         number(p.from) + ' ' + number(p.to) + ' ' + number(p.seconds);
                              },
                              [](const Script::Type& t) { return "type [" + t.text + ']'; },
                              [](const Script::Press& p) { return "key " + keyName(p.key); },
                              [](const Script::Screenshot& s) { return "screenshot " + s.file.string(); },
                              [](const Script::Dump& d) { return "dump " + d.file.string(); },
                              [](const Script::Quit&) { return std::string("quit"); },
                          },
                          step.action);
        // The number is that of the line in the source text, with blank lines and comments
        // counted, since error messages have to point at what the writer sees.
        out += " @" + std::to_string(step.line) + '\n';
    }
    return out;
}

}  // namespace

TEST(Script, ReadsEveryActionAndSkipsBlankLinesAndComments) {
    struct Case {
        const char* text;
        const char* steps;
    };
    // Besides one example of each action, the table holds the edges that must be accepted: tabs
    // and a trailing carriage return, negative coordinates, a duration of 0, several steps at the
    // same time, a capital .PNG and an empty script, which is a script of no steps and not an
    // error.
    for (const Case& c : std::initializer_list<Case>{
             {"at 0 tap 10 20", "0 tap 10,20 @1\n"},
             {"  at 1.5\ttap  -3.25 480  \r", "1.5 tap -3.25,480 @1\n"},
             {"at 2 drag 160 400 160 100 0.5", "2 drag 160,400 160,100 0.5 @1\n"},
             {"at 2 drag 1 2 3 4 0", "2 drag 1,2 3,4 0 @1\n"},
             {"at 2.5 pinch 160 240 60 180 0.4", "2.5 pinch 160,240 60 180 0.4 @1\n"},
             {"at 2.5 pinch 0 0 0 0 0", "2.5 pinch 0,0 0 0 0 @1\n"},
             {"at 3 type Hello,  world  ", "3 type [Hello,  world] @1\n"},
             {"at 3 type h\xc3\xa9", "3 type [h\xc3\xa9] @1\n"},
             {"at 4 key Return\nat 4 key Backspace\nat 4 key Escape\nat 4 key Tab",
              "4 key Return @1\n4 key Backspace @2\n4 key Escape @3\n4 key Tab @4\n"},
             {"at 5 screenshot feed.png\nat 5 screenshot out/SHOT.PNG",
              "5 screenshot feed.png @1\n5 screenshot out/SHOT.PNG @2\n"},
             {"at 5 dump tree.txt", "5 dump tree.txt @1\n"},
             {"# the first road\n\n   \n  # indented\nat 1 tap 1 1\nat 1 quit\n", "1 tap 1,1 @5\n1 quit @6\n"},
             {"", ""},
         }) {
        std::string error;
        auto script = Script::parse(c.text, error);
        // ASSERT, as the script is dereferenced on the next line; one refused text therefore ends
        // the whole table.
        ASSERT_TRUE(script) << c.text << ": " << error;
        EXPECT_EQ(described(*script), c.steps) << c.text;
    }
}

TEST(Script, ABadLineIsRefusedWithItsNumberAndWhy) {
    struct Case {
        const char* text;
        std::string error;
    };
    // Spelled out once, since several cases expect the same message. The tests compare it word for
    // word, so a change of wording in the parser has to be made here too.
    const std::string dragWants = "drag wants X1 Y1 X2 Y2 SECONDS, in window points and at most 60 seconds";
    const std::string pinchWants = "pinch wants X Y FROM TO SECONDS: the fingers' centre in window points, their "
                                   "distance from and to in points, and at most 60 seconds";
    // Text that reads as a number must also be in range: nan, -1 and 1e9 are refused as times and
    // 1e30 as a coordinate. A duration of 61 is just over the limit of 60. Equal times are fine,
    // as the table above shows, but a step may not be earlier than the one before it. The bytes ff
    // and fe never occur in UTF-8.
    for (const Case& c : std::initializer_list<Case>{
             {"tap 1 2", "line 1: a step is 'at SECONDS ACTION ARGS...'"},
             {"at 1", "line 1: a step is 'at SECONDS ACTION ARGS...'"},
             {"# fine\nat soon tap 1 2", "line 2: 'soon' is not a time in seconds"},
             {"at -1 tap 1 2", "line 1: '-1' is not a time in seconds"},
             {"at nan tap 1 2", "line 1: 'nan' is not a time in seconds"},
             {"at 1e9 quit", "line 1: '1e9' is not a time in seconds"},
             {"at 3 quit\nat 2.5 quit", "line 2: the time goes backwards (2.5 after 3)"},
             {"at 1 tapp 1 2", "line 1: unknown action 'tapp' (tap, drag, pinch, type, key, screenshot, dump or quit)"},
             {"at 1 tap 1", "line 1: tap wants X Y, in window points"},
             {"at 1 tap 1 2 3", "line 1: tap wants X Y, in window points"},
             {"at 1 tap 1 two", "line 1: tap wants X Y, in window points"},
             {"at 1 tap 1e30 2", "line 1: tap wants X Y, in window points"},
             {"at 1 drag 1 2 3 4", "line 1: " + dragWants},
             {"at 1 drag 1 2 3 4 61", "line 1: " + dragWants},
             {"at 1 drag 1 2 3 4 -1", "line 1: " + dragWants},
             {"at 1 pinch 1 2 3 4", "line 1: " + pinchWants},
             {"at 1 pinch 1 2 -3 4 1", "line 1: " + pinchWants},
             {"at 1 pinch 1 2 3 1e6 1", "line 1: " + pinchWants},
             {"at 1 pinch 1 2 3 4 61", "line 1: " + pinchWants},
             {"at 1 type", "line 1: type wants the text to type, in UTF-8"},
             {"at 1 type \xff\xfe", "line 1: type wants the text to type, in UTF-8"},
             {"at 1 key Enter", "line 1: key wants one of Return, Backspace, Escape, Tab"},
             {"at 1 key Return Tab", "line 1: key wants one of Return, Backspace, Escape, Tab"},
             {"at 1 screenshot shot.jpg", "line 1: screenshot wants one FILE.png"},
             {"at 1 screenshot", "line 1: screenshot wants one FILE.png"},
             {"at 1 dump a b", "line 1: dump wants one FILE"},
             {"at 1 quit now", "line 1: quit wants nothing after it"},
         }) {
        // A new string for each case, so a message left over from the case before cannot pass for
        // this one.
        std::string error;
        EXPECT_FALSE(Script::parse(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(Script, LoadNamesTheFileInItsErrors) {
    // The process number in the name keeps test programs that run at the same time out of each
    // other's folder.
    const fs::path dir = fs::temp_directory_path() / ("tovix-script-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before load() opens it.
    std::ofstream(dir / "bad.script") << "at 1 tap 1 2\nat 0 quit\n";
    // One byte past the limit, and written as a single line that begins like a comment, so the
    // size is what there is to complain about.
    std::ofstream(dir / "big.script") << std::string(Script::kMaxBytes + 1, '#');
    std::string error;
    EXPECT_FALSE(Script::load(dir / "bad.script", error));
    EXPECT_EQ(error, (dir / "bad.script").string() + ": line 2: the time goes backwards (0 after 1)");
    EXPECT_FALSE(Script::load(dir / "big.script", error));
    EXPECT_EQ(error, (dir / "big.script").string() + ": a script is at most 1024 KiB");
    EXPECT_FALSE(Script::load(dir / "missing.script", error));
    // The words after the colon are the system's own text for a missing file.
    EXPECT_EQ(error, (dir / "missing.script").string() + ": cannot read it: No such file or directory");
    EXPECT_FALSE(Script::load(dir, error));
    EXPECT_EQ(error, dir.string() + ": a folder, not a script");
    // The checks above are EXPECTs, so a failed one still reaches this clean-up.
    fs::remove_all(dir);
}

namespace {

// Notes each touch's phase, place and time from the start, and what is typed.
class Recording : public View {
public:
    // The log is held by reference and must outlive the view. The fixture passes the one it
    // inherits, which is destroyed after the fixture's own members.
    Recording(Rect frame, std::vector<std::string>& log, core::TimeInterval start)
        : View(frame), log_(log), start_(start) {}
    // The dump of the view tree prints this name.
    std::string_view className() const override { return "Recording"; }
    void touchesBegan(const TouchSet& t) override { note("began", t); }
    // Moves are counted and not logged, which keeps the expected logs short; the tests check their
    // number instead.
    void touchesMoved(const TouchSet&) override { ++moves; }
    void touchesEnded(const TouchSet& t) override { note("ended", t); }
    void insertText(std::string_view text) override { log_.push_back("text [" + std::string(text) + "] " + when()); }
    void deleteBackward() override { log_.push_back("backspace " + when()); }
    int moves = 0;

private:
    std::string when() const { return "@" + number(core::RunLoop::main().now() - start_); }
    void note(const char* what, const TouchSet& t) {
        // Notes just the first touch of the set, which must not be empty. Fingers delivered one at
        // a time each get an entry of their own, as the pinch test expects.
        Point p = t.front()->locationInWindow();
        log_.push_back(std::string(what) + ' ' + number(p.x) + ',' + number(p.y) + ' ' + when());
    }
    std::vector<std::string>& log_;
    core::TimeInterval start_;
};

// A window with a scrolled holder and the recording view inside it, so that a point from the
// script has to pass through two changes of coordinates before it lands.
class Playing : public UiTest {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 160, 240));
    std::shared_ptr<View> holder = View::create({10, 20, 100, 100});
    std::shared_ptr<Recording> recording;
    fs::path dir = fs::temp_directory_path() / ("tovix-play-" + std::to_string(::getpid()));

    void SetUp() override {
        UiTest::SetUp();
        fs::create_directories(dir);
        recording = std::make_shared<Recording>(Rect(5, 5, 50, 80), log, loop.now());
        // The view's place in the window is x 10 + 5 = 15 and y 20 + 5 - 5 = 20, the frame the
        // dump shows. It covers x 15 to 65 and y 20 to 100, so the points used in the scripts fall
        // on it.
        holder->setBounds({{0, 5}, {100, 100}});  // scrolled: the recording view shows 5 points higher
        holder->addSubview(recording);
        window->addSubview(holder);
        // Typed text and keys have no position; they go to the first responder.
        window->setFirstResponder(recording);
    }
    void TearDown() override {
        fs::remove_all(dir);
        UiTest::TearDown();
    }

    std::shared_ptr<ScriptPlayer> play(const std::string& text) {
        std::string error;
        // Checked with EXPECT because ASSERT needs a function that returns nothing. A text that
        // does not parse is replaced by an empty script, so the test fails without dereferencing
        // null.
        auto script = Script::parse(text, error);
        EXPECT_TRUE(script) << error;
        auto player = ScriptPlayer::create(window, script ? *script : Script{});
        // Both handlers capture the fixture, so the player must not be used after the test that
        // owns it.
        player->setQuitHandler([this] { log.push_back("quit @" + number(loop.now() - start)); });
        player->setFailureHandler([this](const std::string& what) { log.push_back(what); });
        // Taken just before the start, as step times count from there. The recording view took its
        // own start in SetUp, and the two agree as long as no test advances the clock before
        // calling play().
        start = loop.now();
        player->start();
        return player;
    }
    core::TimeInterval start = 0;
};

// Reads the bytes unchanged. A file that is missing gives an empty string, which then fails the
// comparison.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST_F(Playing, EachStepAtItsTimeThroughTheWindow) {
    const std::string tree = (dir / "tree.txt").string(), shot = (dir / "shot.png").string();
    // Two steps at 2.01 fall in the middle of the drag, which must not hold them up. After Escape
    // the typed text reaches nobody, so it has no place in the log. The tap at 4 comes after the
    // quit and must not happen.
    auto player = play("at 1 tap 20 30\n"
                       "at 1.5 type hi there\n"
                       "at 1.5 key Backspace\n"
                       "at 2 drag 20 30 20 80 0.1\n"
                       "at 2.01 key Escape\n"
                       "at 2.01 type nobody hears this\n"
                       "at 3 dump " + tree + "\n"
                       "at 3 screenshot " + shot + "\n"
                       "at 3 screenshot /nonexistent/folder/shot.png\n"
                       "at 3 quit\n"
                       "at 4 tap 20 30\n");
    // A millisecond before the first step nothing may have been sent.
    advance(0.999);
    EXPECT_TRUE(log.empty());
    advance(10);
    // The tap lifts 0.05 seconds after it lands. The drag moves for 0.1 seconds and then rests, so
    // it lifts at 2.23333 and not at 2.1. The failed screenshot is reported and the script goes on
    // to its next step, the quit.
    EXPECT_EQ(log, (std::vector<std::string>{"began 20,30 @1", "ended 20,30 @1.05", "text [hi there] @1.5",
                                             "backspace @1.5", "began 20,30 @2", "ended 20,80 @2.23333",
                                             "cannot write /nonexistent/folder/shot.png", "quit @3"}))
        << "the drag lifts after resting a velocity window and a move; after the quit nothing";
    // 0.1 seconds at 60 frames a second make the 6 moves; the tap adds none.
    EXPECT_EQ(recording->moves, 6 + 1) << "a move a frame, and the release step";
    EXPECT_TRUE(player->finished());
    // Two spaces of indent for each level, with frames in window coordinates: the recording view
    // has the frame (5 5 50 80) in its holder but is listed at (15 20).
    EXPECT_EQ(readFile(tree), "Window frame=(0 0 160 240)\n"
                              "  View frame=(10 20 100 100)\n"
                              "    Recording frame=(15 20 50 80)\n");
    // file_size throws when the file does not exist, so a missing shot fails the test as well.
    EXPECT_TRUE(fs::file_size(shot) > 0);
}

TEST_F(Playing, APinchIsTwoFingersThroughTheWindowSideBySide) {
    auto player = play("at 1 pinch 40 60 20 40 0.1\n");
    advance(5);
    // The distance is shared evenly about the centre: 20 apart about x 40 puts the fingers at 30
    // and 50, and 40 apart puts them at 20 and 60. The second finger lifts one frame after the
    // first, at 1.25.
    EXPECT_EQ(log, (std::vector<std::string>{"began 30,60 @1", "began 50,60 @1", "ended 20,60 @1.23333",
                                             "ended 60,60 @1.25"}))
        << "down together, apart to 40 points, at rest, then lifted one after the other";
    EXPECT_EQ(recording->moves, 2 * (6 + 1)) << "each finger a move a frame, and one at rest";
    // Both fingers must be gone from the window, or a later touch would meet one that is still
    // down.
    EXPECT_EQ(window->activeTouchCount(), 0u);
}
