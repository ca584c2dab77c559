#pragma once

#include "catalogue/JXCollectionViewCell.h"

#include <memory>

namespace ui {
class Button;
class Label;
}  // namespace ui

// The tile of one video item: thumbnail, caption, view count, duration and the favourite star, laid out
// from the tile's width. heightForViewWithObject tells the grid how tall a tile for an item will be
// without making one.
class JXBroView : public JXCollectionViewCell {
public:
    using JXCollectionViewCell::JXCollectionViewCell;
    static std::shared_ptr<JXBroView> create(const ui::Rect& frame = {});
    std::string_view className() const override { return "JXBroView"; }

    // Its tag carries the video's integer id; its selected state is set by the screen after a fill.
    const std::shared_ptr<ui::Button>& favImage() const { return favImage_; }
    const std::shared_ptr<ui::Label>& captionLabel() const { return captionLabel_; }
    const std::shared_ptr<ui::View>& coverView() const { return coverView_; }
    const std::shared_ptr<ui::View>& seperator() const { return seperator_; }
    const std::shared_ptr<ui::Label>& viewsLabel() const { return viewsLabel_; }
    const std::shared_ptr<ui::Label>& durationLabel() const { return durationLabel_; }

    void prepareForReuse() override;
    void fillViewWithObject(const core::Value& object) override;
    static float heightForViewWithObject(const core::Value& object, float columnWidth);
    // The star's action: adds the item to the favourites or removes it.
    void addToFavorites();

protected:
    void build() override;
    void layoutSubviews() override;

private:
    std::shared_ptr<ui::Button> favImage_;
    std::shared_ptr<ui::Label> captionLabel_;
    std::shared_ptr<ui::View> coverView_;
    std::shared_ptr<ui::View> seperator_;
    std::shared_ptr<ui::Label> viewsLabel_;
    std::shared_ptr<ui::Label> durationLabel_;
};
