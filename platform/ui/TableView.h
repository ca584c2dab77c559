#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewStyle.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ui {

class TableViewCell;
class TableViewDataSource;
class TableViewDelegate;

// A scroll view of rows in sections, filled by its data source. Only the rows on screen exist as views:
// a row scrolled away gives its cell back to the pool of its reuse identifier, where the data source
// finds it again with dequeueReusableCellWithIdentifier. Rows are rowHeight high unless the delegate
// answers otherwise; a section with a header title shows a grey header above its rows (in the plain
// style it stays at the top while its section scrolls under it).
//
// A tap on a row selects it and tells the delegate; the row stays selected until it is deselected or
// the table is reloaded. While editing, deletable rows show an editing control that brings up their
// Delete button; outside editing a horizontal swipe over a deletable row does the same. The Delete
// button commits the deletion to the data source, which reloads the table.
class TableView : public ScrollView {
public:
    static constexpr float kDefaultRowHeight = 44;
    static constexpr float kPlainHeaderHeight = 22;
    static constexpr float kGroupedHeaderHeight = 36;
    static constexpr float kGroupedSectionGap = 10;
    static constexpr float kGroupedInset = 10;

    explicit TableView(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);
    static std::shared_ptr<TableView> create(const Rect& frame, TableViewStyle style) {
        return std::make_shared<TableView>(frame, style);
    }
    ~TableView() override;
    std::string_view className() const override { return "TableView"; }
    TableViewStyle style() const { return style_; }

    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    // Also the scroll view's delegate.
    std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

    float rowHeight() const { return rowHeight_; }
    void setRowHeight(float height);
    Color separatorColor() const { return separatorColor_; }
    void setSeparatorColor(const Color& color);
    // A view above the first section, as wide as the table and as high as its own frame; it scrolls with
    // the rows. Setting one replaces the one before.
    const std::shared_ptr<View>& tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<View> view);

    // Asks the data source and the delegate afresh for everything, drops the selection and any Delete
    // button, and gives every cell back to its pool before the visible rows are asked for again.
    void reloadData();
    int numberOfSections() const { return int(sections_.size()); }
    int numberOfRowsInSection(int section) const;
    // In the table's content coordinates; an empty rectangle for a row or section that does not exist.
    Rect rectForRowAtIndexPath(IndexPath indexPath) const;
    Rect rectForHeaderInSection(int section) const;
    std::optional<IndexPath> indexPathForRowAtPoint(Point point) const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    // The cell of a visible row, else nullptr.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(IndexPath indexPath) const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    // A cell given back with this identifier, prepared for reuse, or nullptr when the pool has none.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    // Scrolls as little as needed for the row to be wholly on screen.
    void scrollToRowAtIndexPath(IndexPath indexPath, bool animated);

    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    // Selecting from code does not tell the delegate.
    void selectRowAtIndexPath(IndexPath indexPath, bool animated);
    void deselectRowAtIndexPath(IndexPath indexPath, bool animated);

    bool isEditing() const { return editing_; }
    void setEditing(bool editing, bool animated);
    // The row whose Delete button shows.
    std::optional<IndexPath> rowShowingDeleteConfirmation() const { return deleteConfirmation_; }

    void touchesBegan(const TouchSet& touches) override;
    void touchesEnded(const TouchSet& touches) override;
    void touchesCancelled(const TouchSet& touches) override;

protected:
    void layoutSubviews() override;
    void didMoveToWindow() override;

private:
    friend class TableViewCell;
    struct Section {
        float top = 0;
        float headerHeight = 0;
        std::optional<std::string> title;
        std::vector<float> rowTops;  // one more than the rows: the last is where the rows end
        float bottom = 0;
    };

    void computeGeometry();
    float rowX() const;
    float rowWidth() const;
    void layoutCells(const Rect& visible);
    void layoutHeaders(const Rect& visible);
    std::shared_ptr<TableViewCell> makeCell(IndexPath indexPath);
    void enqueue(std::shared_ptr<TableViewCell> cell);
    TableViewCellEditingStyle editingStyleFor(IndexPath indexPath);
    // The row of the cell the touch went down on.
    std::optional<IndexPath> rowUnder(const Touch& touch) const;
    void setHighlightedRow(std::optional<IndexPath> indexPath);
    void showDeleteConfirmation(std::optional<IndexPath> indexPath);
    void swiped(GestureRecognizer& recognizer);
    // From the cells' own controls.
    void accessoryButtonTapped(TableViewCell& cell);
    void toggleDeleteConfirmation(TableViewCell& cell);
    void commitDelete(TableViewCell& cell);

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;
    float rowHeight_ = kDefaultRowHeight;
    Color separatorColor_;
    std::vector<Section> sections_;
    bool loaded_ = false;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    std::unordered_map<std::string, std::vector<std::shared_ptr<TableViewCell>>> reusable_;
    std::map<int, std::shared_ptr<View>> headers_;
    std::optional<IndexPath> selected_, highlighted_, deleteConfirmation_;
    bool editing_ = false;
    std::shared_ptr<SwipeGestureRecognizer> swipe_;
    std::shared_ptr<GestureRecognizerDelegate> swipeDelegate_;
    std::shared_ptr<View> tableHeaderView_;
};

}  // namespace ui
