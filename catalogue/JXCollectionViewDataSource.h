#pragma once

#include <memory>

class JXCollectionView;
class JXCollectionViewCell;

// What a grid shows: how many items, a filled tile for an item, and how high that tile is.
class JXCollectionViewDataSource {
public:
    virtual ~JXCollectionViewDataSource() = default;
    virtual long numberOfViewsInCollectionView(JXCollectionView& grid) = 0;
    // Takes a tile from grid.dequeueReusableViewWithIdentifier first and makes one (with its reuse
    // identifier) only when the pool has none. A null tile leaves the index empty.
    virtual std::shared_ptr<JXCollectionViewCell> viewAtIndex(JXCollectionView& grid, long index) = 0;
    // The tile's height at the grid's current colWidth(); 0 (or anything not a positive number) makes
    // the tile as high as the column is wide.
    virtual float heightForViewAtIndex(long index) = 0;
};
