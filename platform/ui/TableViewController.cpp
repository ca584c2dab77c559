/*
 * Builds a table as the controller's view and answers for its data and its events. loadView
 * connects the two, the first viewWillAppear loads the rows, and later ones may clear the
 * selection. Subclasses supply rows by overriding the data source methods at the end, whose
 * defaults leave the table empty.
 */
#include "platform/ui/TableViewController.h"

#include "platform/ui/Application.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace ui {

TableViewController::TableViewController(TableViewStyle style) : style_(style) {}

// Null when the view is not a TableView, so callers here check it.
std::shared_ptr<TableView> TableViewController::tableView() {
    return std::dynamic_pointer_cast<TableView>(view());
}

void TableViewController::loadView() {
    auto table = TableView::create(Application::sharedApplication()->applicationFrame(), style_);
    table->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    // The table gets only weak pointers: the controller owns the table through its view, and
    // strong ones would form a cycle.
    auto self = std::static_pointer_cast<TableViewController>(shared_from_this());
    table->setDataSource(std::weak_ptr<TableViewDataSource>(self));
    table->setDelegate(std::weak_ptr<TableViewDelegate>(self));
    setView(table);
}

void TableViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    auto table = tableView();
    if (!table) return;
    // Set once and not cleared, so later appearances keep the loaded rows; data changed meanwhile
    // needs its own reloadData.
    if (!appearedBefore_) {
        appearedBefore_ = true;
        table->reloadData();
    } else if (auto selected = table->indexPathForSelectedRow(); selected && clearsSelection_) {
        table->deselectRowAtIndexPath(*selected, animated);
    }
}

void TableViewController::setEditing(bool editing, bool animated) {
    ViewController::setEditing(editing, animated);
    if (auto table = tableView()) table->setEditing(editing, animated);
}

int TableViewController::numberOfRowsInSection(TableView&, int) { return 0; }

std::shared_ptr<TableViewCell> TableViewController::cellForRowAtIndexPath(TableView&, IndexPath) {
    return nullptr;
}

}  // namespace ui
