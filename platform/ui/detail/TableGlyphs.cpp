/*
 * Draws two small marks for rows and keeps each image in a static of its function, so later calls
 * share it. Both functions pass that image, the scale it was made for and their drawing code to
 * cached(), which draws when there is no image yet or the preferred scale has changed.
 */
#include "platform/ui/detail/TableGlyphs.h"

#include "platform/ui/Color.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"

#include <functional>

namespace ui::detail {

namespace {

// Draws again when the preferred scale has changed since the last drawing.
std::shared_ptr<const Image> cached(std::shared_ptr<const Image>& image, float& madeFor, Size size,
                                    const std::function<void(GraphicsContext&)>& draw) {
    float scale = Image::preferredScale();
    if (image && madeFor == scale) return image;
    GraphicsContext context(size, scale);
    draw(context);
    // Callers that still hold the former image keep it; just the cached pointer changes.
    image = context.makeImage();
    madeFor = scale;
    return image;
}

}  // namespace

std::shared_ptr<const Image> disclosureIndicatorImage() {
    static std::shared_ptr<const Image> image;
    static float madeFor = 0;
    return cached(image, madeFor, {10, 14}, [](GraphicsContext& context) {
        const Color grey = Color::white(0.5f);
        context.strokeLine({2, 2}, {8, 7}, 2.5f, grey);
        context.strokeLine({8, 7}, {2, 12}, 2.5f, grey);
    });
}

std::shared_ptr<const Image> deleteControlImage() {
    static std::shared_ptr<const Image> image;
    static float madeFor = 0;
    return cached(image, madeFor, {22, 22}, [](GraphicsContext& context) {
        // Each radius is half the side, which makes circles: the red one, 16 across, leaves a
        // white ring 2 points wide inside the 20.
        context.fillRounded({1, 1, 20, 20}, 10, Color::whiteColor());
        context.fillRounded({3, 3, 16, 16}, 8, Color::rgba(0.86f, 0.1f, 0.1f));
        context.fill({6, 10, 10, 2}, Color::whiteColor());
    });
}

}  // namespace ui::detail
