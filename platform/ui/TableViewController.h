#pragma once

#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>

namespace ui {

// A screen whose view is a table of the given style, filling the application frame, with the
// controller as its data source and delegate. The table loads its data when it first appears; later
// appearances deselect the selected row, unless told not to. Editing the controller (its edit button
// included) edits the table.
class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    explicit TableViewController(TableViewStyle style = TableViewStyle::Plain);
    std::string_view className() const override { return "TableViewController"; }

    TableViewStyle tableViewStyle() const { return style_; }
    // Loads the view.
    std::shared_ptr<TableView> tableView();
    bool clearsSelectionOnViewWillAppear() const { return clearsSelection_; }
    void setClearsSelectionOnViewWillAppear(bool clears) { clearsSelection_ = clears; }

    void loadView() override;
    // An override calls this one first.
    void viewWillAppear(bool animated) override;
    void setEditing(bool editing, bool animated) override;

    // An empty table unless a subclass says otherwise.
    int numberOfRowsInSection(TableView&, int section) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath indexPath) override;

private:
    TableViewStyle style_;
    bool clearsSelection_ = true;
    bool appearedBefore_ = false;
};

}  // namespace ui
