/*
 * Builds a tile's image view once a shared_ptr owns the tile, and holds the item it shows from the
 * fill until the grid pools it; the image view gets no frame here.
 */
#include "catalogue/JXCollectionViewCell.h"

JXCollectionViewCell::JXCollectionViewCell(Token, const ui::Rect& frame) : ui::View(frame) {}

std::shared_ptr<JXCollectionViewCell> JXCollectionViewCell::create(const ui::Rect& frame) {
    return make<JXCollectionViewCell>(frame);
}

void JXCollectionViewCell::build() {
    imageView_ = ui::ImageView::create();
    imageView_->setClipsToBounds(true);
    imageView_->layer().setCornerRadius(3.0f);
    addSubview(imageView_);
}

void JXCollectionViewCell::prepareForReuse() { object_ = nullptr; }

void JXCollectionViewCell::fillViewWithObject(const core::Value& object) { object_ = object; }

float JXCollectionViewCell::heightForViewWithObject(const core::Value&, float) { return 0; }
