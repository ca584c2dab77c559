#include "platform/ui/ImageView.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"

namespace ui {

ImageView::ImageView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::ImageView(std::shared_ptr<const Image> image, std::shared_ptr<const Image> highlightedImage)
    : ImageView(Rect{{}, image ? image->size() : Size{}}) {
    image_ = std::move(image);
    highlightedImage_ = std::move(highlightedImage);
}

void ImageView::setImage(std::shared_ptr<const Image> image) {
    if (image == image_) return;
    image_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlightedImage(std::shared_ptr<const Image> image) {
    if (image == highlightedImage_) return;
    highlightedImage_ = std::move(image);
    if (highlighted_) setNeedsDisplay();
}

void ImageView::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    if (highlightedImage_) setNeedsDisplay();
}

const std::shared_ptr<const Image>& ImageView::currentImage() const {
    return highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
}

Size ImageView::sizeThatFits(Size) const {
    auto& image = currentImage();
    return image ? image->size() : Size{};
}

void ImageView::draw(GraphicsContext& context, const Rect&) {
    if (auto& image = currentImage()) context.drawImage(*image, bounds(), contentMode());
}

}  // namespace ui
