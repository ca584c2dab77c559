/*
 * Checks that a table controller is the data source and delegate of its own table, and how it
 * treats selection and editing while it is on screen and after it returns. The controller under
 * test writes to the fixture's log when its table asks for a row count or reports a selection, so
 * an empty log shows that neither happened. Layouts are flushed after a controller is shown, so
 * that the table has its cells before they are checked.
 */
#include "ControllerTestSupport.h"
#include "TableTestSupport.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewController.h"

using namespace ui;

namespace {

// A controller of three rows that logs what its table tells it.
class Listing : public TableViewController {
public:
    explicit Listing(std::vector<std::string>& log) : TableViewController(TableViewStyle::Grouped), log_(log) {}
    int rows = 3;
    int numberOfRowsInSection(TableView&, int) override {
        // Logged so that a reload shows: the table would have to ask for the count again.
        log_.push_back("rows asked");
        return rows;
    }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath p) override {
        auto cell = TableViewCell::create(TableViewCell::Style::Default, "Cell");
        cell->textLabel()->setText(tabletest::name(p));
        return cell;
    }
    void didSelectRowAtIndexPath(TableView&, IndexPath p) override { log_.push_back("select " + tabletest::name(p)); }

private:
    std::vector<std::string>& log_;
};

using TableController = controllertest::ControllerTest;

}  // namespace

TEST_F(TableController, ItsViewIsATableOfItsStyleThatItFeeds) {
    auto listing = std::make_shared<Listing>(log);
    auto table = listing->tableView();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->style(), TableViewStyle::Grouped);
    // The cast back to Listing lets the pointer be compared with the controller itself.
    EXPECT_EQ(std::dynamic_pointer_cast<Listing>(table->dataSource()), listing);
    EXPECT_EQ(std::dynamic_pointer_cast<Listing>(table->delegate()), listing);
    EXPECT_EQ(table->frame(), application().applicationFrame());

    auto navigation = std::make_shared<NavigationController>(listing);
    show(navigation);
    View::flushPendingLayouts();
    EXPECT_EQ(table->visibleCells().size(), 3u);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).x(), TableView::kGroupedInset);

    // Back on screen after another screen, the selection is cleared; the data is not asked for again.
    table->selectRowAtIndexPath({0, 1}, false);
    navigation->pushViewController(std::make_shared<ViewController>(), false);
    // Cleared after the push, so that the log holds only what the pop causes.
    log.clear();
    navigation->popViewControllerAnimated(false);
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
    EXPECT_TRUE(log.empty());

    // With the flag off, the same round trip must leave row 0-1 selected.
    listing->setClearsSelectionOnViewWillAppear(false);
    table->selectRowAtIndexPath({0, 1}, false);
    navigation->pushViewController(std::make_shared<ViewController>(), false);
    navigation->popViewControllerAnimated(false);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 1}));
}

TEST_F(TableController, TheEditButtonTogglesTheTablesEditing) {
    auto listing = std::make_shared<Listing>(log);
    auto button = listing->editButtonItem();
    listing->navigationItem()->setRightBarButtonItem(button);
    show(std::make_shared<NavigationController>(listing));
    View::flushPendingLayouts();
    EXPECT_EQ(button->title(), "Edit");

    button->sendAction();
    EXPECT_TRUE(listing->isEditing());
    EXPECT_TRUE(listing->tableView()->isEditing());
    EXPECT_EQ(button->title(), "Done");
    // Listing names no editing style, so this checks the default one. The flush above matters
    // here: without visible cells the loop would check nothing.
    for (auto& cell : listing->tableView()->visibleCells()) EXPECT_NE(cell->editingControl(), nullptr);

    button->sendAction();
    EXPECT_FALSE(listing->tableView()->isEditing());
    EXPECT_EQ(button->title(), "Edit");
}
