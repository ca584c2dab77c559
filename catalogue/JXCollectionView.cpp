/*
 * Lays tiles out in columns of equal width, keeps only those in view as subviews and pools the
 * ones that leave. A full layout first computes every item's rectangle, then a visibility pass
 * asks the data source for the tiles whose rectangles meet the scrolled area; scrolling repeats
 * just that pass. Appended items build on the column ends kept from the last layout. Rectangles,
 * per-column index lists and column ends change together. A tap finds its index by comparing the
 * tile's frame with the stored rectangles, so a shown tile must keep the exact frame it was given.
 */
#include "catalogue/JXCollectionView.h"

#include "catalogue/JXCollectionViewCell.h"
#include "catalogue/JXCollectionViewGeometry.h"
#include "catalogue/JXCollectionViewTapGestureRecognizer.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace {

bool isPortrait(core::Device::Orientation o) { return core::Device::isPortrait(o); }

}  // namespace

JXCollectionView::JXCollectionView(const ui::Rect& frame)
    : ui::ScrollView(frame), orientation_(core::Device::current().statusBarOrientation()) {
    setAlwaysBounceVertical(true);
    setExclusiveTouch(false);
}

std::shared_ptr<JXCollectionView> JXCollectionView::self() {
    return std::static_pointer_cast<JXCollectionView>(shared_from_this());
}

void JXCollectionView::setLoadingView(std::shared_ptr<ui::View> view) {
    if (loadingView_) loadingView_->removeFromSuperview();
    loadingView_ = std::move(view);
    if (loadingView_) addSubview(loadingView_);
    relayoutViews();
}

void JXCollectionView::reloadData() {
    // The next full layout consumes this flag and forgets which tiles have faded in. A rotation
    // lays out without it, so known tiles come back with no fade.
    resetLoadedIndices_ = true;
    relayoutViews();
}

void JXCollectionView::appendView() {
    auto keepAlive = self();
    auto dataSource = collectionViewDataSource();
    long n = dataSource ? dataSource->numberOfViewsInCollectionView(*this) : 0;
    long placed = placedCount();
    // Fewer items than placed (or none new) means the list changed as a whole; several new ones are
    // placed one after the other, as if appended one by one.
    if (indexToRectMap_.empty() || n == 1 || n <= placed) {
        reloadData();
        return;
    }
    // The kept rectangles stay valid, because colOffsets_ still holds where each column ends; only
    // the new indices need a height.
    for (long i = placed; i < n; ++i) insertViewRectForIndex(i, findShortestColumn());
    setContentSize({width(*this), totalHeightFromColOffsetsWithTotalHeight(0)});
    removeAndAddCellsIfNecessary();
}

std::shared_ptr<JXCollectionViewCell> JXCollectionView::dequeueReusableViewWithIdentifier(std::string_view identifier) {
    auto it = reuseableViews_.find(std::string(identifier));
    if (it == reuseableViews_.end()) return nullptr;
    auto view = std::move(it->second);
    reuseableViews_.erase(it);
    return view;
}

ui::Rect JXCollectionView::rectForIndex(long index) const {
    if (index < 0 || index >= placedCount()) return {};
    return indexToRectMap_[std::size_t(index)];
}

void JXCollectionView::layoutSubviews() {
    ui::ScrollView::layoutSubviews();
    auto current = core::Device::current().statusBarOrientation();
    if (current != orientation_) {
        orientation_ = current;
        relayoutViews();
    } else {
        removeAndAddCellsIfNecessary();
    }
}

void JXCollectionView::relayoutViews() {
    auto keepAlive = self();
    // With no column the shortest-column scan and the width have nothing to work with: lay out one.
    numCols_ = std::max(1, isPortrait(orientation_) ? numColsPortrait_ : numColsLandscape_);

    // All tiles leave first: their frames belong to the old rectangles, and a tile left in
    // visibleViews_ would be skipped by the pass at the end.
    for (auto& [index, view] : visibleViews_) enqueueReusableView(view);
    visibleViews_.clear();
    viewKeysToRemove_.clear();
    indexToRectMap_.clear();
    columnIndices_.assign(std::size_t(numCols_), {});
    columnX_.assign(std::size_t(numCols_), 0);

    if (resetLoadedIndices_) {
        loadedIndices_.clear();
        resetLoadedIndices_ = false;
    }
    if (loadingView_) loadingView_->removeFromSuperview();

    auto dataSource = collectionViewDataSource();
    long n = dataSource ? dataSource->numberOfViewsInCollectionView(*this) : 0;
    float total;
    if (n >= 1) {
        buildColumnOffsetsFromTop(margin_);
        // A grid narrower than its margins has columns of no width, not of a negative one.
        colWidth_ = std::max(0.0f, std::floor((width(*this) - margin_ * float(numCols_ + 1)) / float(numCols_)));
        // Width 375, two columns and margin 8 give (375 - 24) / 2 = 175.5, floored to 175, with
        // columns at 8 and 191. colWidth_ is ready before the loop below, since the data source
        // measures heights against it.
        for (int c = 0; c < numCols_; ++c) columnX_[std::size_t(c)] = margin_ + float(c) * margin_ + float(c) * colWidth_;
        indexToRectMap_.reserve(std::size_t(n));
        // Heights 100, 60 and 50 in two columns from 8: the first ends column 0 at 116, the second
        // ends column 1 at 76, so the third goes to column 1 and ends it at 134.
        for (long i = 0; i < n; ++i) insertViewRectForIndex(i, findShortestColumn());
        total = totalHeightFromColOffsetsWithTotalHeight(0);
    } else {
        // colOffsets_ is not rebuilt without items, which is why appendView lays out anew while
        // nothing is placed.
        total = height(*this);
    }
    setContentSize({width(*this), total});
    removeAndAddCellsIfNecessary();
}

void JXCollectionView::buildColumnOffsetsFromTop(float top) { colOffsets_.assign(std::size_t(numCols_), top); }

int JXCollectionView::findShortestColumn() const {
    int shortest = 0;
    for (int c = 1; c < int(colOffsets_.size()); ++c) {
        if (colOffsets_[std::size_t(c)] < colOffsets_[std::size_t(shortest)]) shortest = c;
    }
    return shortest;
}

// The index must equal the number already placed, since push_back gives the rectangle that
// position. Going in ascending order also keeps each column's list sorted by index and by top,
// which the binary searches rely on.
void JXCollectionView::insertViewRectForIndex(long index, int column) {
    auto c = std::size_t(column);
    float x = columnX_[c];
    float y = colOffsets_[c];
    float h = 0;
    if (auto dataSource = collectionViewDataSource()) h = dataSource->heightForViewAtIndex(index);
    // Zero, not a number, negative or infinite: square. A negative height would overlap the tiles above
    // and an infinite one the content size; neither can be laid out.
    if (!(h > 0) || std::isinf(h)) h = colWidth_;
    indexToRectMap_.push_back({x, y, colWidth_, h});
    columnIndices_[c].push_back(index);
    colOffsets_[c] = y + h + margin_;
}

float JXCollectionView::totalHeightFromColOffsetsWithTotalHeight(float total) const {
    for (float offset : colOffsets_) total = std::max(total, offset);
    return total;
}

void JXCollectionView::removeAndAddCellsIfNecessary() {
    auto dataSource = collectionViewDataSource();
    long n = dataSource ? dataSource->numberOfViewsInCollectionView(*this) : 0;
    if (n == 0) return;
    auto keepAlive = self();
    ui::Rect visible{contentOffset().x, contentOffset().y, width(*this), height(*this)};

    // Tiles that left are pooled before new ones are asked for, so one can come straight back at
    // another index. The keys are collected first because erasing inside the loop would invalidate
    // its iterator.
    for (auto& [index, view] : visibleViews_) {
        if (view->frame().intersects(visible)) continue;
        enqueueReusableView(view);
        viewKeysToRemove_.push_back(index);
    }
    for (long index : viewKeysToRemove_) visibleViews_.erase(index);
    viewKeysToRemove_.clear();

    if (visibleViews_.empty()) {
        // Every index is a candidate; only those whose rectangle meets the visible area can show.
        for (long i : placedIndicesIntersecting(visible, n)) addCellIfNecessary(i, visible);
        return;
    }
    long lo = visibleViews_.begin()->first, hi = visibleViews_.rbegin()->first;
    // Short scroll steps search near the shown tiles instead of the whole list. With 20 to 27
    // shown in two columns the candidates are 10 to 36; addCellIfNecessary skips those shown
    // already or out of sight.
    long from = std::max(0L, lo - 5L * numCols_), to = std::min(n, hi + 5L * numCols_);
    for (long i = from; i < to; ++i) addCellIfNecessary(i, visible);
}

void JXCollectionView::addCellIfNecessary(long i, const ui::Rect& visible) {
    if (visibleViews_.count(i)) return;
    ui::Rect rect = rectForIndex(i);
    if (!rect.intersects(visible)) return;
    auto dataSource = collectionViewDataSource();
    auto view = dataSource ? dataSource->viewAtIndex(*this, i) : nullptr;
    if (!view) return;
    if (rect.width() != 0) view->setFrame(rect);
    addSubview(view);
    if (!isLoaded(i)) {
        if (std::size_t(i) >= loadedIndices_.size()) loadedIndices_.resize(std::size_t(i) + 1);
        loadedIndices_[std::size_t(i)] = true;
        if (animateFirstCellAppearance_) {
            view->setAlpha(0);
            ui::AnimationOptions options;
            options.allowUserInteraction = true;
            ui::View::animate(kFadeInDuration, options, [view] { view->setAlpha(1); });
        }
    }
    // A pooled tile keeps its recogniser, so only a tile without one gets it; a second would
    // report each tap twice.
    if (view->gestureRecognizers().empty()) {
        auto recognizer = std::make_shared<JXCollectionViewTapGestureRecognizer>();
        recognizer->addTarget(self(), &JXCollectionView::didSelectView);
        recognizer->setDelegate(self());
        view->addGestureRecognizer(recognizer);
        view->setUserInteractionEnabled(true);
    }
    visibleViews_[i] = std::move(view);
}

std::vector<long> JXCollectionView::placedIndicesIntersecting(const ui::Rect& visible, long count) const {
    std::vector<long> found;
    for (std::size_t c = 0; c < columnIndices_.size(); ++c) {
        const auto& column = columnIndices_[c];
        auto below = [&](long i) { return indexToRectMap_[std::size_t(i)].maxY() <= visible.minY(); };
        // Starts at the first tile whose bottom is below the visible top and stops at the first
        // whose top is past the visible bottom. With tiles at 8-108, 116-216, 224-324 and 332-432
        // and 150-250 visible, it takes the second and third.
        for (auto it = std::partition_point(column.begin(), column.end(), below); it != column.end(); ++it) {
            const ui::Rect& rect = indexToRectMap_[std::size_t(*it)];
            if (rect.minY() >= visible.maxY()) break;
            if (*it < count && rect.intersects(visible)) found.push_back(*it);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

void JXCollectionView::enqueueReusableView(const std::shared_ptr<JXCollectionViewCell>& view) {
    auto keep = view;
    view->setFrame({});
    // Undoes the start of a fade, since a pooled tile may return at an index that does not fade.
    view->setAlpha(1.0f);
    // A tile without an identifier cannot be found again: it is not pooled, and goes when it leaves.
    if (!view->reuseIdentifier().empty()) reuseableViews_[view->reuseIdentifier()] = view;
    view->prepareForReuse();
    for (auto& recognizer : view->gestureRecognizers()) recognizer->setDelegate({});
    view->removeFromSuperview();
}

// The comparison is exact because addCellIfNecessary copied the frame from the same rectangle. A
// pooled tile's zero frame matches no placed tile, as the columns start at the margin, and gives
// -1, which is never a key of visibleViews_.
long JXCollectionView::indexForFrame(const ui::Rect& frame) const {
    long found = -1;
    for (std::size_t c = 0; c < columnIndices_.size(); ++c) {
        if (columnX_[c] != frame.x()) continue;
        const auto& column = columnIndices_[c];
        auto above = [&](long i) { return indexToRectMap_[std::size_t(i)].y() < frame.y(); };
        auto it = std::partition_point(column.begin(), column.end(), above);
        if (it != column.end() && indexToRectMap_[std::size_t(*it)] == frame) found = std::max(found, *it);
    }
    return found;
}

bool JXCollectionView::isLoaded(long index) const {
    return std::size_t(index) < loadedIndices_.size() && loadedIndices_[std::size_t(index)];
}

void JXCollectionView::didSelectView(ui::GestureRecognizer& recognizer) {
    if (!dynamic_cast<JXCollectionViewTapGestureRecognizer*>(&recognizer)) return;
    auto keepAlive = self();
    if (!recognizer.delegate()) {
        // Pooling cleared it: this first tap only arms the recogniser again.
        recognizer.setDelegate(keepAlive);
        return;
    }
    auto view = std::dynamic_pointer_cast<JXCollectionViewCell>(recognizer.view());
    if (!view) return;
    long k = indexForFrame(view->frame());
    auto it = visibleViews_.find(k);
    if (it == visibleViews_.end() || typeid(*view) != typeid(*it->second)) return;
    if (auto delegate = collectionViewDelegate()) delegate->didSelectView(*this, *view, k);
}

bool JXCollectionView::shouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) {
    if (!dynamic_cast<JXCollectionViewTapGestureRecognizer*>(&recognizer)) return true;
    auto view = recognizer.view();
    if (!view) return false;
    auto it = visibleViews_.find(indexForFrame(view->frame()));
    auto touched = touch.view();
    // A touch on a child such as a button has another class than the tile and is refused, which
    // leaves the tap to that child. The same check makes the cast below valid.
    if (it == visibleViews_.end() || !touched || typeid(*touched) != typeid(*it->second)) return false;
    auto& cell = static_cast<JXCollectionViewCell&>(*touched);
    // Measured from the tile's top edge, so this fits tiles whose image starts there.
    return touch.locationInView(touched.get()).y <= height(*cell.imageView());
}
