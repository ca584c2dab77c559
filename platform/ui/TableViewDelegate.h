#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/TableViewStyle.h"

#include <optional>

namespace ui {

// What a table tells about the user's choices, and the per-row answers it asks for. A table's delegate
// is also its scroll view's delegate.
class TableViewDelegate : public ScrollViewDelegate {
public:
    // No answer: the table's rowHeight.
    virtual std::optional<float> heightForRowAtIndexPath(TableView&, IndexPath indexPath) {
        (void)indexPath;
        return std::nullopt;
    }
    // After the row has become the selected one.
    virtual void didSelectRowAtIndexPath(TableView&, IndexPath indexPath) { (void)indexPath; }
    // A tap on a row's detail-disclosure button; the row is not selected.
    virtual void accessoryButtonTappedForRowWithIndexPath(TableView&, IndexPath indexPath) { (void)indexPath; }
    // Asked for editable rows only.
    virtual TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView&, IndexPath indexPath) {
        (void)indexPath;
        return TableViewCellEditingStyle::Delete;
    }
};

}  // namespace ui
