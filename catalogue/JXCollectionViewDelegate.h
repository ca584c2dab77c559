#pragma once

class JXCollectionView;
class JXCollectionViewCell;

class JXCollectionViewDelegate {
public:
    virtual ~JXCollectionViewDelegate() = default;
    // The user tapped the image of the tile at the index.
    virtual void didSelectView(JXCollectionView& grid, JXCollectionViewCell& view, long index) {
        (void)grid, (void)view, (void)index;
    }
};
