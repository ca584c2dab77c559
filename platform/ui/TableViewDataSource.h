#pragma once

#include "platform/ui/Forward.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewStyle.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {

// What a table shows: its sections, their rows and headers, the cell of each visible row, and what a
// committed edit does to the data. The table asks for cells only of the rows on screen.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView&) { return 1; }
    virtual int numberOfRowsInSection(TableView&, int section) = 0;
    // A null cell shows as an empty row.
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath indexPath) = 0;
    // No title: the section has no header.
    virtual std::optional<std::string> titleForHeaderInSection(TableView&, int section) {
        (void)section;
        return std::nullopt;
    }
    // A row that cannot be edited shows no editing control and offers no swipe to delete.
    virtual bool canEditRowAtIndexPath(TableView&, IndexPath indexPath) {
        (void)indexPath;
        return true;
    }
    // The user confirmed the edit (the Delete button of a row). The data source changes its data and
    // reloads the table.
    virtual void commitEditingStyle(TableView&, TableViewCellEditingStyle style, IndexPath indexPath) {
        (void)style, (void)indexPath;
    }
};

}  // namespace ui
