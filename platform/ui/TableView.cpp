/*
 * Turns the answers of a data source and a delegate into a scrolling column of rows, with cells
 * only for the rows that meet the visible bounds. A new data source, delegate or row height clears
 * loaded_, and the next layoutSubviews runs reloadData, which measures the sections into sections_
 * and places cells and headers. Later layouts use the same geometry, put cells that left the
 * bounds into reusable_ and make the missing ones. Selection, highlight and delete confirmation
 * are kept as index paths, not in the cells, so makeCell can restore them when a row scrolls back.
 */
#include "platform/ui/TableView.h"

#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/Touch.h"

#include <algorithm>

namespace ui {

namespace {

const Color kPlainHeaderColor = Color::rgba(0.55f, 0.59f, 0.65f);
const Color kGroupedBackground = Color::rgba(0.77f, 0.8f, 0.85f);
const Color kGroupedHeaderText = Color::rgba(0.3f, 0.34f, 0.42f);
constexpr float kPlainHeaderTextInset = 12;

// A swipe over a row works beside the table's own scrolling.
class AlongsideScrolling : public GestureRecognizerDelegate {
public:
    bool shouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer&, GestureRecognizer&) override {
        return true;
    }
};

std::shared_ptr<View> makeHeader(TableViewStyle style, const std::string& title, const Rect& frame) {
    auto header = View::create(frame);
    auto label = Label::create();
    label->setText(title);
    label->setBackgroundColor(Color::clear());
    if (style == TableViewStyle::Plain) {
        header->setBackgroundColor(kPlainHeaderColor);
        label->setFont(Font::boldSystemFont(18));
        label->setTextColor(Color::whiteColor());
        label->setShadowColor(Color::white(0, 0.44f));
        label->setShadowOffset({0, 1});
        // In a header 320 wide the label starts at 12 and is 296 wide.
        label->setFrame(Rect(kPlainHeaderTextInset, 0, frame.width() - 2 * kPlainHeaderTextInset, frame.height()));
    } else {
        label->setFont(Font::boldSystemFont(17));
        label->setTextColor(kGroupedHeaderText);
        label->setShadowColor(Color::whiteColor());
        label->setShadowOffset({0, 1});
        float inset = TableView::kGroupedInset + TableViewCell::kMargin;
        label->setFrame(Rect(inset, 0, frame.width() - 2 * inset, frame.height()));
    }
    // layoutHeaders sets the header's frame again on each pass; the flexible width keeps the
    // label's side margins when the table's width changes.
    label->setAutoresizingMask(Autoresizing::FlexibleWidth);
    header->addSubview(label);
    return header;
}

}  // namespace

TableView::TableView(const Rect& frame, TableViewStyle style)
    : ScrollView(frame), style_(style), separatorColor_(Color::white(0.88f)) {
    setBackgroundColor(style == TableViewStyle::Grouped ? kGroupedBackground : Color::whiteColor());
    setAlwaysBounceVertical(true);
}

TableView::~TableView() = default;

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    // The reload waits for the next layout, so several setters called in a row cost one reload.
    loaded_ = false;
    setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    delegate_ = delegate;
    // The scroll view keeps its own pointer to the same object for the scrolling callbacks. A
    // delegate that has already expired becomes null here.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
    loaded_ = false;
    setNeedsLayout();
}

void TableView::setRowHeight(float height) {
    rowHeight_ = std::max(0.0f, height);
    loaded_ = false;
    setNeedsLayout();
}

void TableView::setSeparatorColor(const Color& color) {
    separatorColor_ = color;
    // Only cells on show need the new colour now, since makeCell passes it to later ones. Handing
    // back the cell's own editing style leaves that unchanged.
    for (auto& [indexPath, cell] : visible_) cell->attach(std::static_pointer_cast<TableView>(shared_from_this()),
                                                          cell->editingStyle(), separatorColor_);
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(view);
    if (tableHeaderView_) {
        // Only the height of the given view's frame counts; it is moved to the top and stretched
        // to the table's width.
        tableHeaderView_->setFrame(Rect(0, 0, bounds().width(), tableHeaderView_->frame().height()));
        addSubview(tableHeaderView_);
    }
    // The header's height shifts every section, so the geometry is measured again. Before the
    // first load, the pending one takes care of it.
    if (loaded_) reloadData();
}

// --- data and geometry

void TableView::reloadData() {
    // The data source and delegate run during the reload and could drop the last other reference
    // to the table.
    auto keepAlive = shared_from_this();
    // The cells are moved to a temporary map first, so visible_ is not being iterated while they
    // leave the table. A moved-from map has no specified content, hence the clear() after the
    // loop.
    for (auto& [indexPath, cell] : std::map(std::move(visible_))) enqueue(cell);
    visible_.clear();
    for (auto& [section, header] : headers_) header->removeFromSuperview();
    headers_.clear();
    // After a reload the same index path may name a different row, so none of these states is
    // carried over.
    selected_.reset();
    highlighted_.reset();
    deleteConfirmation_.reset();
    computeGeometry();
    loaded_ = true;
    layoutCells(bounds());
    layoutHeaders(bounds());
}

// Stacks the sections from top to bottom. rowTops holds the top of each row plus one last entry
// for the end of the rows: three rows of 44 from y 100 give 100, 144, 188, 232. A row's height is
// the difference to the next entry, and a section without rows still has one entry, so front() and
// back() are valid for each section.
void TableView::computeGeometry() {
    sections_.clear();
    auto source = dataSource();
    auto tableDelegate = delegate();
    float y = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
    // No data source, or a negative count, makes an empty table.
    int count = source ? std::max(0, source->numberOfSectionsInTableView(*this)) : 0;
    sections_.reserve(std::size_t(count));
    for (int s = 0; s < count; ++s) {
        Section section;
        section.top = y;
        section.title = source->titleForHeaderInSection(*this, s);
        if (style_ == TableViewStyle::Plain) {
            section.headerHeight = section.title ? kPlainHeaderHeight : 0;
        } else {
            // A grouped section without a title still gets a gap above its rows.
            section.headerHeight = section.title ? kGroupedHeaderHeight : kGroupedSectionGap;
        }
        y += section.headerHeight;
        int rows = std::max(0, source->numberOfRowsInSection(*this, s));
        section.rowTops.reserve(std::size_t(rows) + 1);
        for (int r = 0; r < rows; ++r) {
            section.rowTops.push_back(y);
            std::optional<float> height;
            // A delegate that returns no height for a row leaves it at rowHeight_; a negative
            // height counts as zero, which keeps rowTops ascending for the binary searches.
            if (tableDelegate) height = tableDelegate->heightForRowAtIndexPath(*this, {s, r});
            y += std::max(0.0f, height.value_or(rowHeight_));
        }
        section.rowTops.push_back(y);
        // The gap below the last grouped section belongs to it, so its bottom lies below the last
        // entry of rowTops.
        if (style_ == TableViewStyle::Grouped && s == count - 1) y += kGroupedSectionGap;
        section.bottom = y;
        sections_.push_back(std::move(section));
    }
    setContentSize({bounds().width(), y});
}

int TableView::numberOfRowsInSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return 0;
    // The last entry of rowTops is the end of the rows, not a row.
    return int(sections_[std::size_t(section)].rowTops.size()) - 1;
}

float TableView::rowX() const { return style_ == TableViewStyle::Grouped ? kGroupedInset : 0; }

float TableView::rowWidth() const { return std::max(0.0f, bounds().width() - 2 * rowX()); }

Rect TableView::rectForRowAtIndexPath(IndexPath indexPath) const {
    if (indexPath.row < 0 || indexPath.row >= numberOfRowsInSection(indexPath.section)) return {};
    const auto& tops = sections_[std::size_t(indexPath.section)].rowTops;
    float top = tops[std::size_t(indexPath.row)];
    return Rect(rowX(), top, rowWidth(), tops[std::size_t(indexPath.row) + 1] - top);
}

Rect TableView::rectForHeaderInSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return {};
    const auto& s = sections_[std::size_t(section)];
    // This is the header's resting place; layoutHeaders may move a plain header down from it.
    return Rect(0, s.top, bounds().width(), s.headerHeight);
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) const {
    for (int s = 0; s < numberOfSections(); ++s) {
        const auto& tops = sections_[std::size_t(s)].rowTops;
        // Headers and gaps between sections belong to no row. Only y is tested, so a point in the
        // side margin of a grouped table still finds the row beside it.
        if (point.y < tops.front() || point.y >= tops.back()) continue;
        // With tops 100, 144, 188, 232, y 150 finds the entry 188 at index 2 and so row 1. A y of
        // exactly 144 is row 1 too, and a row of height zero is never found.
        auto after = std::upper_bound(tops.begin(), tops.end(), point.y);
        return IndexPath{s, int(after - tops.begin()) - 1};
    }
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
    // Finds the cell by identity among those on show; a cell already put away has no index path.
    for (const auto& [indexPath, shown] : visible_) {
        if (shown.get() == &cell) return indexPath;
    }
    return std::nullopt;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(IndexPath indexPath) const {
    auto it = visible_.find(indexPath);
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
    std::vector<std::shared_ptr<TableViewCell>> cells;
    for (const auto& [indexPath, cell] : visible_) cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    std::vector<IndexPath> paths;
    for (const auto& [indexPath, cell] : visible_) paths.push_back(indexPath);
    return paths;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto it = reusable_.find(identifier);
    if (it == reusable_.end() || it->second.empty()) return nullptr;
    // Takes the cell put away last. It leaves the pool for good and comes back only through
    // enqueue.
    auto cell = std::move(it->second.back());
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

void TableView::enqueue(std::shared_ptr<TableViewCell> cell) {
    cell->removeFromSuperview();
    // A pooled cell must not refer to the table while it shows no row; makeCell attaches it again.
    cell->table_.reset();
    reusable_[cell->reuseIdentifier()].push_back(std::move(cell));
}

// Scrolls by the least that brings the row into view. With bounds from 0 to 400, a row from 420 to
// 464 gives offset 64, and a row above the bounds is put at their top. A row already in full view
// keeps the offset, and an index path outside the table does nothing.
void TableView::scrollToRowAtIndexPath(IndexPath indexPath, bool animated) {
    Rect row = rectForRowAtIndexPath(indexPath);
    if (row.isEmpty()) return;
    Rect b = bounds();
    float y = b.y();
    if (row.minY() < b.minY()) y = row.minY();
    else if (row.maxY() > b.maxY()) y = row.maxY() - b.height();
    setContentOffset({b.x(), y}, animated);
}

// --- layout

void TableView::layoutSubviews() {
    if (tableHeaderView_ && tableHeaderView_->frame().width() != bounds().width())
        tableHeaderView_->setFrame(Rect(0, 0, bounds().width(), tableHeaderView_->frame().height()));
    // reloadData places the cells and headers itself, so nothing is left to do after it.
    if (!loaded_) {
        reloadData();
        return;
    }
    // A new width changes the rows' width but not their heights, so the delegate is not asked
    // again.
    if (contentSize().width != bounds().width()) setContentSize({bounds().width(), contentSize().height});
    layoutCells(bounds());
    layoutHeaders(bounds());
}

// Works in three steps: list the rows that meet the visible bounds, put away cells of other rows,
// then make or place a cell for each listed row. The second step comes before the third so that
// the data source can dequeue, in the same pass, a cell that has just scrolled off.
void TableView::layoutCells(const Rect& visible) {
    std::vector<IndexPath> wanted;
    for (int s = 0; s < numberOfSections(); ++s) {
        const auto& tops = sections_[std::size_t(s)].rowTops;
        if (tops.back() <= visible.minY() || tops.front() >= visible.maxY()) continue;
        // Finds the last row that starts at or above the visible top. With tops 100, 144, 188, 232
        // and a visible top of 150 that is row 1, which is partly in view. If the section starts
        // below the visible top the search gives -1, raised to row 0.
        auto first = std::upper_bound(tops.begin(), tops.end() - 1, visible.minY());
        int row = std::max(0, int(first - tops.begin()) - 1);
        for (int rows = int(tops.size()) - 1; row < rows && tops[std::size_t(row)] < visible.maxY(); ++row) {
            if (tops[std::size_t(row) + 1] > visible.minY()) wanted.push_back({s, row});
        }
    }
    for (auto it = visible_.begin(); it != visible_.end();) {
        // wanted was filled in ascending section and row order, which binary_search relies on.
        if (std::binary_search(wanted.begin(), wanted.end(), it->first)) {
            ++it;
            continue;
        }
        // The cell is moved out before erase destroys the map entry that held it.
        auto cell = std::move(it->second);
        it = visible_.erase(it);
        enqueue(std::move(cell));
    }
    for (IndexPath indexPath : wanted) {
        auto cell = cellForRowAtIndexPath(indexPath);
        if (!cell) {
            cell = makeCell(indexPath);
            visible_[indexPath] = cell;
            // Cells go in at the bottom of the subviews, so the headers, added on top, cover the
            // rows that scroll under them.
            insertSubview(cell, 0);
        }
        // Cells that stay are placed again too, since the table's width may have changed.
        cell->setFrame(rectForRowAtIndexPath(indexPath));
    }
}

std::shared_ptr<TableViewCell> TableView::makeCell(IndexPath indexPath) {
    std::shared_ptr<TableViewCell> cell;
    if (auto source = dataSource()) cell = source->cellForRowAtIndexPath(*this, indexPath);
    // Without a data source, or when it returns null, a blank cell fills the row, so callers
    // always get a cell.
    if (!cell) cell = TableViewCell::create(TableViewCell::Style::Default, {});
    cell->attach(std::static_pointer_cast<TableView>(shared_from_this()), editingStyleFor(indexPath),
                 separatorColor_);
    // A reused cell may still carry the state of its former row, so each state is set whether on
    // or off. An empty optional equals no index path.
    cell->setEditing(editing_);
    cell->setSelected(selected_ == indexPath);
    cell->setHighlighted(highlighted_ == indexPath);
    cell->setShowingDeleteConfirmation(deleteConfirmation_ == indexPath);
    return cell;
}

void TableView::layoutHeaders(const Rect& visible) {
    for (int s = 0; s < numberOfSections(); ++s) {
        const auto& section = sections_[std::size_t(s)];
        Rect frame = rectForHeaderInSection(s);
        if (style_ == TableViewStyle::Plain) {
            // The header stays at the top while the rest of its section is under it.
            float floating = std::min(visible.minY() + contentInset().top, section.bottom - section.headerHeight);
            // For a section from 100 to 400 with a header 22 high and no top inset, a visible top
            // of 50 leaves the header at 100, 150 moves it to 150, and 390 holds it at 378, so
            // that it leaves along with the end of its section.
            frame.origin.y = std::max(section.top, floating);
        }
        auto it = headers_.find(s);
        // The test uses the floated frame, so a header stays while it floats even if its resting
        // place is out of view. Headers that go out of view are dropped and built anew later, not
        // pooled.
        if (!section.title || !frame.intersects(visible)) {
            if (it != headers_.end()) {
                it->second->removeFromSuperview();
                headers_.erase(it);
            }
            continue;
        }
        if (it == headers_.end()) {
            it = headers_.emplace(s, makeHeader(style_, *section.title, frame)).first;
            addSubview(it->second);
        }
        it->second->setFrame(frame);
    }
}

// --- selection, editing and the cells' controls

TableViewCellEditingStyle TableView::editingStyleFor(IndexPath indexPath) {
    auto source = dataSource();
    // The data source has the first word: a row it does not let be edited has no style, whatever
    // the delegate says. Without a delegate an editable row can be deleted.
    if (!source || !source->canEditRowAtIndexPath(*this, indexPath)) return TableViewCellEditingStyle::None;
    auto tableDelegate = delegate();
    return tableDelegate ? tableDelegate->editingStyleForRowAtIndexPath(*this, indexPath)
                         : TableViewCellEditingStyle::Delete;
}

void TableView::selectRowAtIndexPath(IndexPath indexPath, bool animated) {
    if (indexPath.row < 0 || indexPath.row >= numberOfRowsInSection(indexPath.section)) return;
    // The index path is passed by value, so it stays valid when deselectRowAtIndexPath resets
    // selected_.
    if (selected_ && *selected_ != indexPath) deselectRowAtIndexPath(*selected_, animated);
    // The row may have no cell at the moment; makeCell selects the cell when the row comes into
    // view. The delegate is not told here, only after a touch.
    selected_ = indexPath;
    if (auto cell = cellForRowAtIndexPath(indexPath)) cell->setSelected(true, animated);
}

void TableView::deselectRowAtIndexPath(IndexPath indexPath, bool animated) {
    // Does nothing for a row that is not the selected one, or when there is no selection.
    if (selected_ != indexPath) return;
    selected_.reset();
    if (auto cell = cellForRowAtIndexPath(indexPath)) cell->setSelected(false, animated);
}

void TableView::setHighlightedRow(std::optional<IndexPath> indexPath) {
    // At most one row is highlighted, so the old one is switched off first. Its cell may have
    // scrolled away, in which case only the index path changes.
    if (highlighted_) {
        if (auto cell = cellForRowAtIndexPath(*highlighted_)) cell->setHighlighted(false);
    }
    highlighted_ = indexPath;
    if (highlighted_) {
        if (auto cell = cellForRowAtIndexPath(*highlighted_)) cell->setHighlighted(true);
    }
}

void TableView::setEditing(bool editing, bool animated) {
    if (editing == editing_) return;
    editing_ = editing;
    // A highlight or an open Delete button does not carry over between the two modes.
    setHighlightedRow(std::nullopt);
    showDeleteConfirmation(std::nullopt);
    for (auto& [indexPath, cell] : visible_) cell->setEditing(editing, animated);
}

void TableView::showDeleteConfirmation(std::optional<IndexPath> indexPath) {
    if (deleteConfirmation_) {
        if (auto cell = cellForRowAtIndexPath(*deleteConfirmation_)) cell->setShowingDeleteConfirmation(false);
    }
    deleteConfirmation_ = indexPath;
    if (deleteConfirmation_) {
        if (auto cell = cellForRowAtIndexPath(*deleteConfirmation_)) cell->setShowingDeleteConfirmation(true);
    }
}

std::optional<IndexPath> TableView::rowUnder(const Touch& touch) const {
    // The touch may have landed on a view inside the cell, so the search climbs the superviews
    // until it meets a cell or the table itself.
    for (auto view = touch.view(); view && view.get() != this; view = view->superview()) {
        if (auto* cell = dynamic_cast<TableViewCell*>(view.get())) return indexPathForCell(*cell);
    }
    return std::nullopt;  // a header, or the table below its rows
}

void TableView::touchesBegan(const TouchSet& touches) {
    // With no row highlighted here, touchesEnded finds nothing to select, which is how editing
    // turns selection off.
    if (touches.size() != 1 || editing_ || deleteConfirmation_) return;
    setHighlightedRow(rowUnder(*touches.front()));
}

void TableView::touchesEnded(const TouchSet& touches) {
    auto keepAlive = shared_from_this();
    // Copied, because the next line clears highlighted_.
    auto touched = highlighted_;
    setHighlightedRow(std::nullopt);
    if (deleteConfirmation_) {
        // A touch anywhere else only puts the Delete button away.
        showDeleteConfirmation(std::nullopt);
        return;
    }
    if (touches.size() != 1 || !touched) return;
    // The finger must come up within the row it went down on; otherwise the touch selects nothing.
    if (!rectForRowAtIndexPath(*touched).contains(touches.front()->locationInView(this))) return;
    selectRowAtIndexPath(*touched, false);
    // The row is already selected when the delegate hears of it, so it can deselect the row from
    // inside the call.
    if (auto tableDelegate = delegate()) tableDelegate->didSelectRowAtIndexPath(*this, *touched);
}

void TableView::touchesCancelled(const TouchSet&) { setHighlightedRow(std::nullopt); }

void TableView::didMoveToWindow() {
    ScrollView::didMoveToWindow();
    // The recognizer is made once, on the first move to a window. The constructor could not do it,
    // since shared_from_this needs an owning shared_ptr first.
    if (swipe_ || !window()) return;
    swipe_ = std::make_shared<SwipeGestureRecognizer>();
    swipe_->setDirection(SwipeGestureRecognizer::Left | SwipeGestureRecognizer::Right);
    swipeDelegate_ = std::make_shared<AlongsideScrolling>();
    swipe_->setDelegate(swipeDelegate_);
    // The table owns the recognizer through swipe_, so a strong pointer in the callback would form
    // a cycle and keep both alive.
    std::weak_ptr<TableView> weak = std::static_pointer_cast<TableView>(shared_from_this());
    swipe_->addTarget(weak, [weak](GestureRecognizer& recognizer) {
        if (auto self = weak.lock()) self->swiped(recognizer);
    });
    addGestureRecognizer(swipe_);
}

void TableView::swiped(GestureRecognizer& recognizer) {
    if (editing_) return;
    auto indexPath = indexPathForRowAtPoint(recognizer.locationInView(this));
    // While a Delete button is showing, a swipe anywhere only puts it away. The order of the tests
    // matters: indexPath is dereferenced only once it is known to hold a row.
    if (deleteConfirmation_ || !indexPath || editingStyleFor(*indexPath) != TableViewCellEditingStyle::Delete) {
        showDeleteConfirmation(std::nullopt);
        return;
    }
    setHighlightedRow(std::nullopt);
    showDeleteConfirmation(indexPath);
}

void TableView::accessoryButtonTapped(TableViewCell& cell) {
    auto keepAlive = shared_from_this();
    auto indexPath = indexPathForCell(cell);
    if (!indexPath) return;
    // As with touches on rows, the first tap only puts an open Delete button away and does not
    // reach the delegate.
    if (deleteConfirmation_) {
        showDeleteConfirmation(std::nullopt);
        return;
    }
    if (auto tableDelegate = delegate()) tableDelegate->accessoryButtonTappedForRowWithIndexPath(*this, *indexPath);
}

void TableView::toggleDeleteConfirmation(TableViewCell& cell) {
    auto indexPath = indexPathForCell(cell);
    // A second tap on the same row's control hides its button, while a tap on another row's moves
    // the button there. A cell that is not on show just hides it.
    showDeleteConfirmation(indexPath && indexPath != deleteConfirmation_ ? indexPath : std::nullopt);
}

void TableView::commitDelete(TableViewCell& cell) {
    auto keepAlive = shared_from_this();
    // The row is looked up before the confirmation is put away and before the data source runs, as
    // either may change which cells are on show.
    auto indexPath = indexPathForCell(cell);
    showDeleteConfirmation(std::nullopt);
    if (!indexPath) return;
    // The table does not remove the row itself; its geometry stays as it is until the next
    // reloadData.
    if (auto source = dataSource()) source->commitEditingStyle(*this, TableViewCellEditingStyle::Delete, *indexPath);
}

}  // namespace ui
