/*
 * Tests the table from its layout arithmetic up to its finished look. A fixture puts a plain table
 * into a window, with a recording object as its data source and delegate; tests set that object's
 * fields, reload, flush the layouts and then act through code or through simulated touches. What
 * the table reported is read from the shared log, what it shows from its cells and subviews. The
 * last tests check single cells without a table, and compare a dumped view tree and a drawn frame
 * with stored files.
 */
#include "TableTestSupport.h"
#include "UiTest.h"

#include "platform/ui/Button.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "tests/support/ExpectedFile.h"

#include <algorithm>

using namespace ui;
using tabletest::Rows;

namespace {

// Counts the cells really attached to the table instead of asking visibleCells(), so a cell left
// behind after scrolling away would be noticed. Plain header views have another class name and are
// not counted.
int cellViewsIn(const View& table) {
    return int(std::count_if(table.subviews().begin(), table.subviews().end(),
                             [](const auto& v) { return v->className() == "TableViewCell"; }));
}

class Table : public UiTest {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 320, 480));
    // The table starts 20 points down the window, so a window y is 20 more than the y within the
    // table's visible part.
    std::shared_ptr<TableView> table = TableView::create(Rect(0, 20, 320, 460), TableViewStyle::Plain);
    std::shared_ptr<Rows> rows = std::make_shared<Rows>(log);
    // Declared after window because members are initialised in order and the driver takes the
    // window. The 1 is the scale at which frames are drawn.
    TestDriver driver{window, 1};

    void SetUp() override {
        UiTest::SetUp();
        window->addSubview(table);
        table->setDataSource(rows);
        table->setDelegate(rows);
    }
    void showRows(std::vector<int> counts) {
        rows->rows = std::move(counts);
        table->reloadData();
        View::flushPendingLayouts();
    }
    // The centre of a row, in the window.
    Point centreOf(IndexPath p) const {
        // The row's rectangle is in content coordinates. Converting to nullptr gives window
        // coordinates, with the scroll offset taken into account, and these are what the driver
        // expects when it is given no view.
        Rect r = table->rectForRowAtIndexPath(p);
        return table->convertPointTo({r.midX(), r.midY()}, nullptr);
    }
    void scrollTo(float y) {
        table->setContentOffset({0, y});
        // Lays the table out at once, so that cells and headers match the new offset before the
        // next check.
        table->layoutIfNeeded();
    }
};

}  // namespace

TEST_F(Table, LaysOutSectionsHeadersAndRowHeightsFromItsDataSource) {
    rows->titles = {"First", std::nullopt};
    rows->heights[{1, 1}] = 60;
    showRows({2, 3});

    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRowsInSection(1), 3);
    // Each y is the sum of what lies above. The header takes 22, so 0-0 starts at 22 and 0-1 at
    // 66; section 1 follows at 110 without a header; 1-1 is 60 high, which puts 1-2 at 214 and the
    // end of the content at 258. A row or section that does not exist gives an empty rectangle.
    struct Case {
        IndexPath row;
        Rect frame;
    };
    for (const Case& c : std::vector<Case>{{{0, 0}, {0, 22, 320, 44}},
                                           {{0, 1}, {0, 66, 320, 44}},
                                           {{1, 0}, {0, 110, 320, 44}},  // an untitled section has no header
                                           {{1, 1}, {0, 154, 320, 60}},
                                           {{1, 2}, {0, 214, 320, 44}},
                                           {{1, 3}, {}},
                                           {{2, 0}, {}}}) {
        EXPECT_EQ(table->rectForRowAtIndexPath(c.row), c.frame) << tabletest::name(c.row);
    }
    EXPECT_EQ(table->rectForHeaderInSection(0), Rect(0, 0, 320, 22));
    EXPECT_EQ(table->rectForHeaderInSection(1).height(), 0);
    EXPECT_EQ(table->contentSize().height, 258);
    // Row 1-1 covers 154 to 214, so y 160 falls in it.
    EXPECT_EQ(table->indexPathForRowAtPoint({5, 160}), (IndexPath{1, 1}));
    EXPECT_EQ(table->indexPathForRowAtPoint({5, 10}), std::nullopt);  // the header
    EXPECT_EQ(table->indexPathForRowAtPoint({5, 300}), std::nullopt);
}

TEST_F(Table, OnlyVisibleRowsExistAsViewsAndScrolledAwayCellsAreReused) {
    showRows({10000});
    const int onScreen = 11;  // 460 points of 44-point rows
    EXPECT_EQ(rows->asked.size(), std::size_t(onScreen));
    EXPECT_EQ(rows->asked.back(), (IndexPath{0, 10}));
    EXPECT_EQ(cellViewsIn(*table), onScreen);

    rows->asked.clear();
    // The view now shows the last 14 points of row 5000, ten whole rows and the first 6 points of
    // row 5011: 14 + 440 + 6 = 460. The jump must ask for these twelve rows alone, not for the
    // thousands passed over.
    scrollTo(44 * 5000 + 30);  // rows 5000 (in part) to 5011 (in part)
    EXPECT_EQ(rows->asked.front(), (IndexPath{0, 5000}));
    EXPECT_EQ(rows->asked.back(), (IndexPath{0, 5011}));
    EXPECT_EQ(cellViewsIn(*table), onScreen + 1);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 5005})->textLabel()->text(), "0-5005");
    // Row 3 was on screen before the jump. It has no cell now, and asking for it does not make
    // one.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3}), nullptr);

    // Step by step down a few hundred rows, as a drag does: one new cell at most per row passed.
    for (int step = 1; step <= 400; ++step) scrollTo(44 * 5000 + 30 + float(step) * 30);
    // The steps are shorter than a row and 460 points never touch more than twelve rows, so the
    // twelve cells made so far must serve the whole way of 12000 points.
    EXPECT_EQ(rows->cellsMade, onScreen + 1);
    EXPECT_EQ(cellViewsIn(*table), int(table->visibleCells().size()));
    auto visible = table->indexPathsForVisibleRows();
    ASSERT_FALSE(visible.empty());
    EXPECT_EQ(table->cellForRowAtIndexPath(visible.front())->textLabel()->text(), tabletest::name(visible.front()));
}

TEST_F(Table, PlainHeadersStayAtTheTopUntilTheNextSectionPushesThemUp) {
    rows->titles = {"A", "B"};
    showRows({20, 20});  // section 0: header 0-22, rows to 902; section 1 from 902
    // Finds a header by the text of its first subview. Callers pass the title with its quotes, as
    // the description prints it, and the class name keeps cells out. The result is -1 if there is
    // no such header, which no header position here can equal.
    auto headerY = [&](const std::string& title) {
        for (auto& v : table->subviews()) {
            if (!v->subviews().empty() && v->subviews().front()->description().find(title) != std::string::npos &&
                v->className() == "View") {
                return v->frame().y();
            }
        }
        return -1.0f;
    };
    scrollTo(300);
    EXPECT_EQ(headerY("\"A\""), 300);
    scrollTo(890);  // section 0's last 12 points are on top
    // Header A would reach from 890 to 912, but header B starts at 902, so A is pushed up to 902 -
    // 22 = 880.
    EXPECT_EQ(headerY("\"A\""), 880);
    EXPECT_EQ(headerY("\"B\""), 902);
    scrollTo(1000);
    EXPECT_EQ(headerY("\"A\""), -1);  // gone with its section
    EXPECT_EQ(headerY("\"B\""), 1000);

    // A tap on the header over a row selects nothing.
    View::flushPendingLayouts();
    // Window y 31 is content y 1011, where header B lies over row 1-1. The second tap, at window y
    // 53, is content y 1033. The rows of section 1 start at 924, so that is 109 points in and hits
    // row 1-2.
    driver.tap(nullptr, {160, 20 + 11});
    EXPECT_TRUE(log.empty());
    driver.tap(nullptr, {160, 20 + 33});
    EXPECT_EQ(log, (std::vector<std::string>{"select 1-2"}));
}

TEST_F(Table, ATapSelectsItsRowUntilDeselectedOrReloaded) {
    showRows({5});
    driver.tap(nullptr, centreOf({0, 2}));
    EXPECT_EQ(log, (std::vector<std::string>{"select 0-2"}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));
    auto cell = table->cellForRowAtIndexPath({0, 2});
    EXPECT_TRUE(cell->isSelected());
    EXPECT_TRUE(cell->textLabel()->isHighlighted());

    driver.tap(nullptr, centreOf({0, 4}));
    // The cell fetched before the second tap is still held here, so this shows that the old row
    // itself was deselected.
    EXPECT_FALSE(cell->isSelected());
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 4}));

    table->deselectRowAtIndexPath({0, 4}, true);
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 4})->isSelected());

    table->selectRowAtIndexPath({0, 1}, false);
    // The two entries are those of the two taps.
    EXPECT_EQ(log.size(), 2u);  // selecting from code tells no one
    table->reloadData();
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
    for (auto& c : table->visibleCells()) EXPECT_FALSE(c->isSelected());

    // A drag over rows selects none.
    log.clear();
    // The drag starts on the centre of row 0-3, at window y 174, and moves up by 24 and then 50
    // points, too far to pass for a tap.
    driver.drag(nullptr, {centreOf({0, 3}), {160, 150}, {160, 100}});
    driver.settle();
    EXPECT_TRUE(log.empty());
}

TEST_F(Table, TheDetailButtonReportsItsRowWithoutSelectingIt) {
    rows->accessory = TableViewCell::AccessoryType::DetailDisclosureButton;
    showRows({3});
    auto button = table->cellForRowAtIndexPath({0, 1})->accessoryView();
    ASSERT_TRUE(std::dynamic_pointer_cast<Button>(button));
    // With a view given, the point is in that view's own coordinates, hence the centre of its
    // bounds.
    driver.tap(button.get(), {button->bounds().midX(), button->bounds().midY()});
    EXPECT_EQ(log, (std::vector<std::string>{"accessory 0-1"}));
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
}

TEST_F(Table, EditingOffersDeleteOnDeletableRowsAndTheDeleteButtonCommitsIt) {
    // The one row that may not be deleted. The others get Delete, the default of Rows.
    rows->editingStyles[{0, 0}] = TableViewCellEditingStyle::None;
    rows->accessory = TableViewCell::AccessoryType::DisclosureIndicator;
    showRows({4});
    table->setEditing(true, true);
    table->layoutIfNeeded();
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->editingControl(), nullptr);
    auto cell = table->cellForRowAtIndexPath({0, 2});
    ASSERT_NE(cell->editingControl(), nullptr);
    View::flushPendingLayouts();
    EXPECT_EQ(cell->contentView()->frame().x(), TableViewCell::kEditingIndent);
    EXPECT_TRUE(cell->accessoryView()->isHidden());

    driver.tap(nullptr, centreOf({0, 1}));  // no selection while editing
    EXPECT_TRUE(log.empty());

    auto control = cell->editingControl();
    // The control only brings up the confirmation. Nothing is logged or removed until the button
    // in the cell is tapped.
    driver.tap(control.get(), {control->bounds().midX(), control->bounds().midY()});
    EXPECT_EQ(table->rowShowingDeleteConfirmation(), (IndexPath{0, 2}));
    auto remove = cell->deleteConfirmationButton();
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->currentTitle(), "Delete");
    // The new button needs its frame before its bounds can give a point to tap.
    View::flushPendingLayouts();
    driver.tap(remove.get(), {remove->bounds().midX(), remove->bounds().midY()});
    EXPECT_EQ(log, (std::vector<std::string>{"delete 0-2"}));
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    EXPECT_EQ(table->rowShowingDeleteConfirmation(), std::nullopt);
    // Row 0-2 here is the former 0-3, moved up by the deletion. The reload must give its cell the
    // editing state again.
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 2})->isEditing());  // still editing after the reload

    table->setEditing(false, false);
    for (auto& c : table->visibleCells()) EXPECT_EQ(c->editingControl(), nullptr);
}

TEST_F(Table, ASwipeOverADeletableRowBringsUpItsDeleteButton) {
    rows->editingStyles[{0, 0}] = TableViewCellEditingStyle::None;
    showRows({4});
    auto swipe = [&](IndexPath p) {
        Point c = centreOf(p);
        // The finger moves 120 points to the left at constant height, across the middle of the
        // row, and is let go at 800 points a second in the same direction.
        driver.drag(nullptr, {{c.x + 80, c.y}, {c.x + 40, c.y}, {c.x, c.y}, {c.x - 40, c.y}}, {-800, 0});
        driver.settle();
    };
    // The same swipe over a row of style None must bring up nothing.
    swipe({0, 0});
    EXPECT_EQ(table->rowShowingDeleteConfirmation(), std::nullopt);
    swipe({0, 3});
    EXPECT_EQ(table->rowShowingDeleteConfirmation(), (IndexPath{0, 3}));
    EXPECT_TRUE(log.empty());  // neither selected nor deleted

    // A tap elsewhere only puts it away.
    driver.tap(nullptr, centreOf({0, 1}));
    EXPECT_EQ(table->rowShowingDeleteConfirmation(), std::nullopt);
    EXPECT_TRUE(log.empty());

    // The row is swiped again because the tap put its button away.
    swipe({0, 3});
    auto remove = table->cellForRowAtIndexPath({0, 3})->deleteConfirmationButton();
    ASSERT_NE(remove, nullptr);
    View::flushPendingLayouts();
    driver.tap(remove.get(), {remove->bounds().midX(), remove->bounds().midY()});
    EXPECT_EQ(log, (std::vector<std::string>{"delete 0-3"}));
}

TEST_F(Table, ADataSourceThatIsGoneLeavesAnEmptyTable) {
    showRows({3});
    // Drops the fixture's pointer to the object that is both source and delegate. The table must
    // not keep it alive, and the reload must cope with finding none.
    rows.reset();
    table->reloadData();
    EXPECT_EQ(table->numberOfSections(), 0);
    EXPECT_EQ(cellViewsIn(*table), 0);
    // Taps where row 0-0 was. Nothing is expected but that the tap does no harm with the delegate
    // gone as well.
    driver.tap(nullptr, {160, 40});
}

// The subtitle cell of a file row: image, two lines and a detail button, at phone width.
TEST(TableViewCellLayout, SubtitleCellWithImageAndDetailButton) {
    GraphicsContext drawing({32, 32}, 1);
    drawing.fill({0, 0, 32, 32}, Color::blueColor());
    auto cell = TableViewCell::create(TableViewCell::Style::Subtitle, "Cell");
    cell->setAccessoryType(TableViewCell::AccessoryType::DetailDisclosureButton);
    cell->textLabel()->setText("clip.mp4");
    cell->detailTextLabel()->setText("1.50 Mb");
    cell->imageView()->setImage(drawing.makeImage());
    // A view added to the content view must be found by its tag from the cell. It is taken out
    // again before the layout, so that it does not show up in the dumped tree.
    auto tagged = Label::create();
    tagged->setTag(22);
    cell->contentView()->addSubview(tagged);
    EXPECT_EQ(cell->viewWithTag(22), tagged);
    tagged->removeFromSuperview();
    cell->setFrame({0, 0, 320, 44});
    cell->layoutIfNeeded();
    EXPECT_TRUE(ExpectedFile(std::filesystem::path(TOVIX_TEST_FIXTURES) / "subtitle-cell.txt").matches(cell->dumpTree()));

    auto plain = TableViewCell::create(TableViewCell::Style::Default, "Plain");
    EXPECT_EQ(plain->detailTextLabel(), nullptr);
}

// An image taller than the row (a thumbnail that arrived at its own size) is scaled down to fit it.
TEST(TableViewCellLayout, AnImageTallerThanTheRowIsScaledToItsHeight) {
    // An image that fits keeps its size and is centred: (43 - 32) / 2 is 5.5, and the frame starts
    // at the whole point 5. A taller one is scaled by 43 / height and keeps its proportions, so
    // 176 by 88 becomes 86 by 43.
    struct Case {
        Size image;
        Rect frame;
    };
    // The row is 43 points high above its separator.
    for (const Case& c : {Case{{32, 32}, {0, 5, 32, 32}}, Case{{88, 88}, {0, 0, 43, 43}}, Case{{176, 88}, {0, 0, 86, 43}}}) {
        SCOPED_TRACE(c.image.width);
        GraphicsContext drawing(c.image, 1);
        auto cell = TableViewCell::create(TableViewCell::Style::Default, "Cell");
        cell->imageView()->setImage(drawing.makeImage());
        cell->textLabel()->setText("Animals");
        cell->setFrame({0, 0, 320, 44});
        cell->layoutIfNeeded();
        EXPECT_EQ(cell->imageView()->frame(), c.frame);
        // The text follows the width after scaling, not the image's own width.
        EXPECT_EQ(cell->textLabel()->frame().x(), c.frame.width() + TableViewCell::kMargin);
    }
}

// Rows, separators, headers, selection and the accessories in the platform's plain look.
TEST_F(Table, LooksLikeThePlatformsPlainTable) {
    window->setBackgroundColor(Color::whiteColor());
    rows->titles = {"Transfers", "~/Documents"};
    rows->accessory = TableViewCell::AccessoryType::DetailDisclosureButton;
    showRows({1, 4});
    // Selected from code and without animation, so that the frame compared below shows the final
    // state.
    table->selectRowAtIndexPath({1, 1}, false);
    View::flushPendingLayouts();
    EXPECT_TRUE(ExpectedFile(std::filesystem::path(TOVIX_TEST_FIXTURES) / "table-plain@1x.png").matchesFrame(driver));
}
