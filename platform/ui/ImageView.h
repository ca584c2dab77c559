#pragma once

#include "platform/ui/View.h"
#include "platform/ui/detail/ScaledImageCopy.h"

#include <memory>

namespace ui {

// Shows an image in its bounds as its content mode says (scale to fill by default). An image drawn at half its
// pixels or fewer is drawn from a copy averaged down to the device pixels it covers, made off the main thread
// (kept while the view shows the image at that size; the image itself, nearest pixel, stands in until the
// first is ready). Like the platform's,
// it takes no touches until user interaction is turned on. Content that reaches outside the bounds (a
// large image centred) is cut only when the view clips to its bounds.
class ImageView : public View {
public:
    explicit ImageView(const Rect& frame = {});
    // Framed at the origin with the image's size in points.
    explicit ImageView(std::shared_ptr<const Image> image, std::shared_ptr<const Image> highlightedImage = nullptr);
    static std::shared_ptr<ImageView> create(const Rect& frame = {}) { return std::make_shared<ImageView>(frame); }
    static std::shared_ptr<ImageView> create(std::shared_ptr<const Image> image,
                                             std::shared_ptr<const Image> highlightedImage = nullptr) {
        return std::make_shared<ImageView>(std::move(image), std::move(highlightedImage));
    }
    std::string_view className() const override { return "ImageView"; }

    const std::shared_ptr<const Image>& image() const { return image_; }
    void setImage(std::shared_ptr<const Image> image);
    const std::shared_ptr<const Image>& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(std::shared_ptr<const Image> image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    // The highlighted image while highlighted and one is set, else the image.
    const std::shared_ptr<const Image>& currentImage() const;

    // The image's size, or (0, 0) without one.
    Size sizeThatFits(Size size) const override;
    void draw(GraphicsContext& context, const Rect& rect) override;

private:
    std::shared_ptr<const Image> image_, highlightedImage_;
    detail::ScaledImageCopy scaledCopy_;
    bool highlighted_ = false;
};

}  // namespace ui
