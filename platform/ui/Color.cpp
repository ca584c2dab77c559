/*
 * Turns an image name into a pattern colour, asking Image::named on each call.
 */
#include "platform/ui/Color.h"

#include "platform/ui/Image.h"

namespace ui {

Color Color::patternImageNamed(std::string_view name) {
    auto image = Image::named(name);
    return image ? patternImage(std::move(image)) : clear();
}

}  // namespace ui
