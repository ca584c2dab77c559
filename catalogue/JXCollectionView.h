#pragma once

#include "catalogue/JXCollectionViewDataSource.h"
#include "catalogue/JXCollectionViewDelegate.h"
#include "platform/core/Device.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ScrollView.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class JXCollectionViewCell;

// A vertically scrolling masonry grid: every tile one column wide and as high as the data source says,
// placed in index order into the shortest column. Only tiles that intersect the visible area are
// subviews; tiles that leave it go to a pool one tile deep per reuse identifier. A tile fades in the
// first time its index shows after a reload. A tap selects a tile only when it falls on its image.
class JXCollectionView : public ui::ScrollView, public ui::GestureRecognizerDelegate {
public:
    static constexpr core::TimeInterval kFadeInDuration = 0.3;

    explicit JXCollectionView(const ui::Rect& frame = {});
    std::string_view className() const override { return "JXCollectionView"; }

    // The owner sets both counts before it gives the grid any item; a count below 1 lays out one column.
    int numColsPortrait() const { return numColsPortrait_; }
    void setNumColsPortrait(int count) { numColsPortrait_ = count; }
    int numColsLandscape() const { return numColsLandscape_; }
    void setNumColsLandscape(int count) { numColsLandscape_ = count; }
    int numCols() const { return numCols_; }
    float margin() const { return margin_; }
    // Whole points; set by every full layout, read by the data source's heights.
    float colWidth() const { return colWidth_; }
    bool animateFirstCellAppearance() const { return animateFirstCellAppearance_; }
    void setAnimateFirstCellAppearance(bool animate) { animateFirstCellAppearance_ = animate; }
    // The status-bar orientation the current layout was made for.
    core::Device::Orientation orientation() const { return orientation_; }

    std::shared_ptr<JXCollectionViewDelegate> collectionViewDelegate() const { return delegate_.lock(); }
    void setCollectionViewDelegate(std::weak_ptr<JXCollectionViewDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<JXCollectionViewDataSource> collectionViewDataSource() const { return dataSource_.lock(); }
    void setCollectionViewDataSource(std::weak_ptr<JXCollectionViewDataSource> d) { dataSource_ = std::move(d); }

    // Kept, never shown: a full layout takes it out of the grid again. The call lays the grid out.
    const std::shared_ptr<ui::View>& loadingView() const { return loadingView_; }
    void setLoadingView(std::shared_ptr<ui::View> view);

    // The whole list changed: lay out anew, and every tile fades in again on its next appearance.
    void reloadData();
    // One item was appended at the end of the data source: place it alone, against the kept columns.
    void appendView();
    std::shared_ptr<JXCollectionViewCell> dequeueReusableViewWithIdentifier(std::string_view identifier);

    // The layout: the rectangle of a placed index (a zero rectangle for any other) and how many are placed.
    ui::Rect rectForIndex(long index) const;
    long placedCount() const { return long(indexToRectMap_.size()); }
    // The tiles now in the grid, by index.
    const std::map<long, std::shared_ptr<JXCollectionViewCell>>& visibleViews() const { return visibleViews_; }

    // Lets a recogniser of this grid's own class take a touch only on the image of the tile it sits on.
    bool shouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override;

protected:
    // On every scroll step: a full layout when the status-bar orientation changed, else a visibility pass.
    void layoutSubviews() override;

private:
    void relayoutViews();
    void buildColumnOffsetsFromTop(float top);
    int findShortestColumn() const;
    void insertViewRectForIndex(long index, int column);
    float totalHeightFromColOffsetsWithTotalHeight(float total) const;
    void removeAndAddCellsIfNecessary();
    void addCellIfNecessary(long index, const ui::Rect& visible);
    std::vector<long> placedIndicesIntersecting(const ui::Rect& visible, long count) const;
    void enqueueReusableView(const std::shared_ptr<JXCollectionViewCell>& view);
    void didSelectView(ui::GestureRecognizer& recognizer);
    long indexForFrame(const ui::Rect& frame) const;
    bool isLoaded(long index) const;
    std::shared_ptr<JXCollectionView> self();

    bool resetLoadedIndices_ = false;
    std::shared_ptr<ui::View> loadingView_;
    float margin_ = 8.0f;
    float colWidth_ = 0;
    int numCols_ = 0;
    int numColsLandscape_ = 0;
    int numColsPortrait_ = 0;
    bool animateFirstCellAppearance_ = true;
    std::weak_ptr<JXCollectionViewDelegate> delegate_;
    std::weak_ptr<JXCollectionViewDataSource> dataSource_;
    core::Device::Orientation orientation_;
    std::unordered_map<std::string, std::shared_ptr<JXCollectionViewCell>> reuseableViews_;
    std::map<long, std::shared_ptr<JXCollectionViewCell>> visibleViews_;
    std::vector<long> viewKeysToRemove_;
    // Index to rectangle, for the indices 0 up to the placed count, and per column its indices top to
    // bottom: both tops and bottoms grow down a column, so the tiles a rectangle meets and the index of
    // a frame are found by binary search, at any number of items.
    std::vector<ui::Rect> indexToRectMap_;
    std::vector<std::vector<long>> columnIndices_;
    std::vector<float> columnX_;
    std::vector<float> colOffsets_;
    std::vector<bool> loadedIndices_;
};
