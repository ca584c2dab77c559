// The search bar: editing through the window's keyboard input, its delegate's calls in order, the
// Cancel button shown and hidden, and the bar as a table's header view.

#include "TableTestSupport.h"
#include "UiTest.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"

#include <memory>
#include <string>
#include <vector>

using namespace ui;

namespace {

// Writes each delegate call it overrides into a list of strings, with the text where there is one,
// so a test can compare calls, arguments and order in a single vector comparison. The list is held
// by reference and has to outlive the recorder.
class Recorder : public SearchBarDelegate {
public:
    explicit Recorder(std::vector<std::string>& log) : log_(log) {}
    void searchBarTextDidBeginEditing(SearchBar&) override { log_.push_back("begin"); }
    void searchBarTextDidEndEditing(SearchBar&) override { log_.push_back("end"); }
    void textDidChange(SearchBar&, std::string_view text) override { log_.push_back("text " + std::string(text)); }
    void searchBarSearchButtonClicked(SearchBar& bar) override { log_.push_back("search " + bar.text()); }
    void searchBarCancelButtonClicked(SearchBar&) override { log_.push_back("cancel"); }

private:
    std::vector<std::string>& log_;
};

// Puts a bar 320 wide and 44 high into a window, with the recorder as its delegate. Taps go
// through the driver, while text and keys go straight to the window, which passes them to whatever
// is being edited.
class SearchBarTest : public UiTest {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 320, 480));
    std::shared_ptr<SearchBar> bar = SearchBar::create(Rect(0, 20, 320, 44));
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>(log);
    TestDriver driver{window, 1};

    void SetUp() override {
        UiTest::SetUp();
        window->addSubview(bar);
        bar->setDelegate(recorder);
        // The tests aim their taps from the frames of the bar's subviews, so layout is run before
        // the first frame is read.
        View::flushPendingLayouts();
    }
    // The field is a direct subview, so its frame is already in the bar's coordinates, which the
    // driver is given along with the bar. It is read anew on each call because the field narrows
    // when Cancel shows: the centre moves from x 160 (5 + 310 / 2) to 127.5 (5 + 245 / 2).
    Point fieldCentre() const {
        const Rect field = bar->searchField()->frame();
        return {field.midX(), field.midY()};
    }
    Point cancelCentre() const {
        const Rect button = bar->cancelButton()->frame();
        return {button.midX(), button.midY()};
    }
};

}  // namespace

TEST_F(SearchBarTest, ATapOnTheFieldStartsEditingAndTypingGoesIntoIt) {
    bar->setPlaceholder("Search");
    EXPECT_EQ(bar->searchField()->placeholder(), "Search");
    ASSERT_EQ(bar->subviews().size(), 3u);
    EXPECT_EQ(bar->subviews()[0], bar->backgroundView());
    EXPECT_EQ(bar->subviews()[1], bar->searchField());
    EXPECT_EQ(bar->subviews()[2], bar->cancelButton());
    EXPECT_EQ(bar->backgroundView()->frame(), bar->bounds());

    window->handleText("ignored");  // nobody edits yet
    EXPECT_EQ(bar->text(), "");

    driver.tap(bar.get(), fieldCentre());
    EXPECT_TRUE(bar->isFirstResponder());
    driver.tap(bar.get(), fieldCentre());  // again: still editing, no second begin

    // The accented letter takes two bytes in UTF-8, so deleting it shows whether Backspace removes
    // a character or a byte. The text runs "café", "caféx", "café", "caf", "cafe b".
    window->handleText("caf\u00e9");
    window->handleText("\tx\x7f");  // control characters are no part of one line of search text
    window->handleKey(Key::Backspace);
    window->handleKey(Key::Backspace);  // both bytes of é
    window->handleText("e b");
    window->handleKey(Key::Tab);
    EXPECT_EQ(bar->text(), "cafe b");
    EXPECT_EQ(bar->searchField()->text(), "cafe b");
    window->handleKey(Key::Return);
    EXPECT_EQ(bar->text(), "cafe b") << "Return is the Search key, not text";
    EXPECT_TRUE(bar->isFirstResponder()) << "the screen decides what Search does";

    // Six keyboard steps change or submit the text and give one entry each after the single
    // "begin". The text sent before editing, the second tap and the Tab key leave no entry.
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "text caf\u00e9", "text caf\u00e9x", "text caf\u00e9",
                                             "text caf", "text cafe b", "search cafe b"}));

    log.clear();
    EXPECT_TRUE(bar->endEditing(true));
    EXPECT_FALSE(bar->isFirstResponder());
    EXPECT_FALSE(window->firstResponder());
    window->handleText("late");
    bar->setText("");  // from code: the delegate is not told
    EXPECT_EQ(log, std::vector<std::string>{"end"});
    EXPECT_EQ(bar->searchField()->text(), "");

    // Escape lets the keyboard go too, and the delegate hears of it.
    driver.tap(bar.get(), fieldCentre());
    window->handleKey(Key::Escape);
    EXPECT_FALSE(bar->isFirstResponder());
    // The log was not cleared after the previous step, so its "end" still comes first; this round
    // adds "begin" and "end".
    EXPECT_EQ(log, (std::vector<std::string>{"end", "begin", "end"}));

    // While Cancel shows, Escape is a tap on it, and the delegate decides about the keyboard.
    log.clear();
    bar->setShowsCancelButton(true, false);
    driver.tap(bar.get(), fieldCentre());
    window->handleKey(Key::Escape);
    EXPECT_TRUE(bar->isFirstResponder());
    // There is no "end" here: Escape reported only the cancel and left the bar editing, so the
    // test has to end the editing itself before it hides the button.
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "cancel"}));
    EXPECT_TRUE(bar->endEditing(true));
    bar->setShowsCancelButton(false, false);

    window->handleKey(Key::Backspace);  // on an empty, idle bar
    EXPECT_EQ(bar->text(), "");
}

TEST_F(SearchBarTest, TheCancelButtonComesAndGoesWithOrWithoutAnimation) {
    const auto& cancel = bar->cancelButton();
    const Rect wideField = bar->searchField()->frame();
    EXPECT_TRUE(cancel->isHidden());
    EXPECT_EQ(cancel->currentTitle(), "Cancel");
    // Margins of 5 at the sides and 7 above and below: 320 - 2 * 5 = 310 and 44 - 2 * 7 = 30. With
    // Cancel shown the field is 245 wide and ends at 250; after a gap of 5 the button runs from
    // 255 to 315.
    EXPECT_EQ(wideField, Rect(5, 7, 310, 30));

    struct Case {
        bool shows, animated;
    };
    // The button starts hidden and each case reverses the one before, so no call merely repeats
    // the current state.
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(std::to_string(c.shows) + " animated " + std::to_string(c.animated));
        bar->setShowsCancelButton(c.shows, c.animated);
        EXPECT_EQ(bar->showsCancelButton(), c.shows);
        EXPECT_EQ(bar->searchField()->frame().width(), c.shows ? 245 : 310) << "the model value at once";
        // This also needs the previous case's animation to be over, which is why an animated case
        // advances one and a half durations in total.
        EXPECT_EQ(View::animationsRunning(), c.animated);
        if (c.animated) {
            EXPECT_FALSE(cancel->isHidden()) << "it fades either way";
            driver.advance(SearchBar::kAnimationDuration / 2);
            const float alpha = cancel->presentationAlpha();
            EXPECT_GT(alpha, 0);
            EXPECT_LT(alpha, 1);
            driver.advance(SearchBar::kAnimationDuration);
        }
        EXPECT_EQ(cancel->isHidden(), !c.shows);
        EXPECT_EQ(cancel->alpha(), c.shows ? 1 : 0);
        // The button keeps its place whether shown or hidden; what changes is its alpha, its
        // hidden flag and the width of the field.
        EXPECT_EQ(cancel->frame(), Rect(255, 7, 60, 30));
    }

    // A show while a hide still animates keeps the button.
    bar->setShowsCancelButton(true, false);
    // No time passes between the two animated calls, so the hide is still under way when the show
    // begins. The end of the hide must not then hide a button that has been asked for again.
    bar->setShowsCancelButton(false, true);
    bar->setShowsCancelButton(true, true);
    driver.advance(1);
    EXPECT_FALSE(cancel->isHidden());
    EXPECT_EQ(cancel->alpha(), 1);

    driver.tap(bar.get(), cancelCentre());
    EXPECT_EQ(log, std::vector<std::string>{"cancel"});
}

TEST_F(SearchBarTest, AsATableHeaderItSitsAboveTheRowsAndScrollsWithThem) {
    auto table = TableView::create(Rect(0, 20, 320, 460), TableViewStyle::Plain);
    auto rows = std::make_shared<tabletest::Rows>(log);
    rows->rows = {30};
    table->setDataSource(rows);
    table->setDelegate(rows);
    window->addSubview(table);
    // The bar leaves the window first, then goes to the table as its header, with a width that
    // differs from the table's so that the widening to 320 can be seen.
    bar->removeFromSuperview();
    bar->setFrame(Rect(0, 0, 200, 44));  // takes the table's width
    table->setTableHeaderView(bar);
    View::flushPendingLayouts();

    EXPECT_EQ(bar->frame(), Rect(0, 0, 320, 44));
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}), Rect(0, 44, 320, 44));
    // The header's 44 comes on top of 30 rows of 44, which gives 1364, and the first row starts at
    // y 44 instead of 0.
    EXPECT_EQ(table->contentSize().height, 44 + 30 * 44);
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 20}), std::nullopt) << "the header is no row";

    // The tap is still given in the bar's own coordinates. It has to reach the field through the
    // table without selecting a row.
    driver.tap(bar.get(), fieldCentre());
    EXPECT_TRUE(bar->isFirstResponder());
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);

    // Replaced by nothing: the rows move up, the bar leaves the table.
    table->setTableHeaderView(nullptr);
    EXPECT_FALSE(bar->superview());
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}), Rect(0, 0, 320, 44));
}
