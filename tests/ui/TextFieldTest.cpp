/*
 * Drives text fields in a window through taps, typed text and keys, and checks their text, their
 * hold on the keyboard and the events they send. Text and keys go to the window, which hands them
 * to the field that is first responder; that field edits its text and fires its editing events.
 * The fixture's watch turns those events into log lines, so a case can compare order and text at
 * once. It has to be called before the input whose events a case expects.
 */
#include "UiTest.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <string>
#include <vector>

using namespace ui;

namespace {

// Carries no data: handlers are registered with one as their target, and the fixture holds it for
// the whole case.
struct Owner {};

class TextFields : public UiTest {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 320, 480));
    std::shared_ptr<TextField> field = TextField::create({20, 100, 200, 31});
    std::shared_ptr<Owner> owner = std::make_shared<Owner>();
    // Declared after window because members initialise in order and the driver is built from it.
    TestDriver driver{window, 1};

    void SetUp() override {
        UiTest::SetUp();
        window->addSubview(field);
    }
    // Logs the editing events of `f` under `name`, with the text each one sees.
    void watch(TextField& f, const std::string& name = "") {
        const std::pair<ControlEvent, const char*> events[] = {
            {ControlEvent::EditingDidBegin, "begin"},
            {ControlEvent::EditingChanged, "changed"},
            {ControlEvent::EditingDidEnd, "end"},
            {ControlEvent::EditingDidEndOnExit, "return"},
        };
        for (auto [event, what] : events) {
            std::string entry = name + what;
            // The entry is captured by value, since each turn builds a new string; the cast below
            // holds because the handler is registered on a TextField.
            f.addTarget(owner, [this, entry](Control& c) {
                log.push_back(entry + " [" + static_cast<TextField&>(c).text() + "]");
            }, event);
        }
    }
    void tapField(const TextField& f) { driver.tap(&f, {f.bounds().midX(), f.bounds().midY()}); }
};

}  // namespace

TEST_F(TextFields, ATapGivesTheKeyboardAndTypingEditsAtTheEnd) {
    watch(*field);
    window->handleText("x");  // no one has the keyboard yet
    EXPECT_EQ(field->text(), "");
    tapField(*field);
    ASSERT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(field->isEditing());
    window->handleText("ab");
    window->handleText("\xc3\xa9");  // é, two bytes
    window->handleKey(Key::Backspace);  // takes the whole character
    window->handleText("\xc3\xa9");
    window->handleKey(Key::Return);
    window->handleKey(Key::Tab);  // a single line keeps no tab
    window->handleKey(Key::Escape);
    // The field has let go of the keyboard by now, so this leaves no "changed" entry. Only one
    // "end" is logged, although both Return and Escape were pressed.
    window->handleText("z");
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(field->text(), "ab\xc3\xa9");
    EXPECT_EQ(log, (std::vector<std::string>{"begin []", "changed [ab]", "changed [ab\xc3\xa9]", "changed [ab]",
                                             "changed [ab\xc3\xa9]", "return [ab\xc3\xa9]", "end [ab\xc3\xa9]"}));
}

TEST_F(TextFields, TheKeyboardMovesFromOneFieldToTheNextAndLeavesWithTheWindow) {
    auto second = TextField::create({20, 200, 200, 31});
    window->addSubview(second);
    watch(*field, "1 ");
    watch(*second, "2 ");
    field->becomeFirstResponder();
    tapField(*second);
    window->handleText("q");
    // Removal ends the editing by itself: the last entry is "end [q]", with the typed text still
    // in place.
    second->removeFromSuperview();
    window->handleText("r");  // goes nowhere once the field has left
    EXPECT_EQ(window->firstResponder(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"1 begin []", "1 end []", "2 begin []", "2 changed [q]", "2 end [q]"}));
}

TEST_F(TextFields, AFieldOutsideAWindowTakesTheKeyboardOnceItIsInOne) {
    auto late = TextField::create({0, 0, 100, 30});
    // Without a window the request is accepted but only remembered, hence true here and not yet
    // editing.
    EXPECT_TRUE(late->becomeFirstResponder());
    EXPECT_FALSE(late->isEditing());
    auto holder = View::create({0, 0, 300, 300});
    // The holder has no window either, so joining it settles nothing; the request is met when the
    // holder enters the window with all it contains.
    holder->addSubview(late);
    EXPECT_FALSE(late->isFirstResponder());
    window->addSubview(holder);
    EXPECT_TRUE(late->isFirstResponder());
    EXPECT_TRUE(late->isEditing());

    // Moving inside the window keeps the keyboard; a disabled field takes none.
    window->addSubview(late);
    EXPECT_TRUE(late->isFirstResponder());
    field->setEnabled(false);
    EXPECT_FALSE(field->becomeFirstResponder());
    tapField(*field);
    EXPECT_TRUE(late->isFirstResponder());
}

TEST_F(TextFields, KeepsOneLineOfBoundedLength) {
    struct Case {
        std::string given, kept;
    };
    const std::string euro = "\xe2\x82\xac";  // three bytes
    std::string euros;
    while (euros.size() + euro.size() <= TextField::kMaxLength + 2) euros += euro;
    // The longest run of whole characters within the limit. With a limit of 10 bytes, euros would
    // have 12 bytes and cut 9, as a tenth byte would split a character.
    std::string cut = euros.substr(0, TextField::kMaxLength - TextField::kMaxLength % 3);
    const std::vector<Case> cases = {
        {"report.txt", "report.txt"},
        {"two\nlines\r\n", "twolines"},
        {"tab\there\x7f", "tabhere"},
        {euros, cut},
    };
    for (const auto& c : cases) {
        // setText and insertText have to filter and shorten alike; the field is emptied between
        // them so that the insertion starts from nothing.
        field->setText(c.given);
        EXPECT_EQ(field->text(), c.kept) << c.given.substr(0, 20);
        field->setText("");
        field->insertText(c.given);
        EXPECT_EQ(field->text(), c.kept) << c.given.substr(0, 20);
    }
    // Full: typing adds nothing, deleting still works.
    const std::string full(TextField::kMaxLength, 'a');
    field->setText(full);
    field->insertText("b");
    EXPECT_EQ(field->text(), full);
    field->deleteBackward();
    EXPECT_EQ(field->text().size(), full.size() - 1);
}

TEST_F(TextFields, ASecureFieldShowsABulletPerCharacterAndKeepsTheText) {
    field->setSecureTextEntry(true);
    field->setText("p\xc3\xa4ss");
    EXPECT_EQ(field->text(), "p\xc3\xa4ss");
    // Four bullets for five bytes: the second character takes two bytes but counts once.
    EXPECT_EQ(field->displayedText(), "\u2022\u2022\u2022\u2022");
    EXPECT_EQ(field->description().find("p\xc3\xa4ss"), std::string::npos);
}

TEST_F(TextFields, TheClearButtonShowsByItsModeAndEmptiesTheField) {
    using M = TextField::ViewMode;
    struct Case {
        M mode;
        bool editing;
        std::string text;
        bool shows;
    };
    // Empty text hides the button even under Always; with text, the mode and the editing state
    // decide.
    const std::vector<Case> cases = {
        {M::Never, true, "a", false},         {M::Always, false, "a", true},  {M::Always, true, "", false},
        {M::WhileEditing, false, "a", false}, {M::WhileEditing, true, "a", true},
        {M::UnlessEditing, false, "a", true}, {M::UnlessEditing, true, "a", false},
    };
    for (const auto& c : cases) {
        // The case before may have left the field editing, so the keyboard is given up before the
        // new state is set.
        field->resignFirstResponder();
        field->setText(c.text);
        field->setClearButtonMode(c.mode);
        if (c.editing) field->becomeFirstResponder();
        EXPECT_EQ(field->clearButton() != nullptr, c.shows) << int(c.mode) << c.editing << c.text;
    }
    field->resignFirstResponder();
    field->setClearButtonMode(M::Always);
    field->setText("old name");
    // Watching starts after the text is set, so the log holds only what the tap causes: one
    // "changed []" and no "begin", as clearing does not start editing.
    watch(*field);
    // The button needs its frame before it is measured and tapped, so waiting layouts run now.
    View::flushPendingLayouts();
    auto clear = field->clearButton();
    ASSERT_NE(clear, nullptr);
    EXPECT_LE(clear->frame().maxX(), field->bounds().maxX());
    driver.tap(clear.get(), {clear->bounds().midX(), clear->bounds().midY()});
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(field->clearButton(), nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"changed []"});
}

TEST_F(TextFields, WhileTheApplicationIgnoresInputNothingTypesAndNoTapFocuses) {
    auto& app = *Application::sharedApplication();
    field->becomeFirstResponder();
    app.beginIgnoringInteractionEvents();
    // The calls nest: after two begins and one end input is still ignored, so "b" is lost as "a"
    // was, and only "c" arrives.
    app.beginIgnoringInteractionEvents();
    window->handleText("a");
    window->handleKey(Key::Escape);
    app.endIgnoringInteractionEvents();
    window->handleText("b");
    EXPECT_TRUE(field->isFirstResponder());
    app.endIgnoringInteractionEvents();
    window->handleText("c");
    EXPECT_EQ(field->text(), "c");

    field->resignFirstResponder();
    app.beginIgnoringInteractionEvents();
    tapField(*field);
    EXPECT_FALSE(field->isFirstResponder());
    app.endIgnoringInteractionEvents();
    tapField(*field);
    EXPECT_TRUE(field->isFirstResponder());
}
