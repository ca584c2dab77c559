/*
 * Draws one of two images, chosen by the highlighted state, either straight from its pixels or
 * from a smaller copy held in scaledCopy_. The setters ask for a redraw when what is shown may
 * have changed, and draw() then picks the image, works out its size in device pixels and chooses
 * the source and filter. When a copy becomes ready, its callback asks for another redraw, which
 * finds it.
 */
#include "platform/ui/ImageView.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"

#include <cmath>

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
    // The copy was made from the image being replaced.
    scaledCopy_.clear();
    setNeedsDisplay();
}

void ImageView::setHighlightedImage(std::shared_ptr<const Image> image) {
    if (image == highlightedImage_) return;
    highlightedImage_ = std::move(image);
    // While not highlighted, the view doesn't show this image, so a redraw would change nothing.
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
    auto& image = currentImage();
    if (!image) return;
    const ContentMode mode = contentMode();
    const bool fills = mode == ContentMode::ScaleToFill || mode == ContentMode::Redraw;
    const Rect target = fills ? bounds() : contentRect(mode, image->size(), bounds());
    const Size pixels = context.deviceSize(target.size);
    const int w = int(std::ceil(pixels.width)), h = int(std::ceil(pixels.height));
    // The copy is used from a halving upwards on both axes: for a target of 200 by 100 device
    // pixels the image needs at least 400 by 200, and one 399 wide is drawn directly.
    if (image->isResizable() || w < 1 || h < 1 || image->pixelWidth() < 2 * w || image->pixelHeight() < 2 * h) {
        scaledCopy_.clear();
        context.drawImage(*image, bounds(), mode);
        return;
    }
    // Held weakly, so a pending copy neither keeps the view alive nor calls one that is gone.
    std::weak_ptr<View> weak = weak_from_this();
    auto copy = scaledCopy_.copyFor(image, w, h, [weak] {
        if (auto view = weak.lock()) view->setNeedsDisplay();
    });
    if (!copy) {
        context.drawImage(*image, bounds(), mode, 1, GraphicsContext::Filter::Fast);
    } else {
        // A copy made for these pixels maps onto them one to one, where the nearest pixel is the pixel itself;
        // a copy made for another size stands in, smoothed.
        const bool exact = copy->pixelWidth() == w && copy->pixelHeight() == h;
        context.drawImage(*copy, bounds(), mode, 1, exact ? GraphicsContext::Filter::Fast : GraphicsContext::Filter::Good);
    }
}

}  // namespace ui
