#pragma once

#include "platform/ui/Forward.h"

#include <functional>
#include <memory>

namespace ui::detail {

// A copy of a large image averaged down to the device pixels it is drawn at, made on the background pool so
// that the main thread never filters a whole photo for a frame. One copy is kept, for the size last asked;
// a copy of another size is asked for when the one made no longer fits (the view was zoomed). Main thread.
class ScaledImageCopy {
public:
    using Ready = std::function<void()>;

    // The copy of `image` at `width` × `height` pixels (its size in points the image's own), or none while it is
    // being made; `ready` runs on the main thread when a copy asked for here has arrived. The last copy made
    // for the same image, at another size, stands in meanwhile when there is one.
    std::shared_ptr<const Image> copyFor(const std::shared_ptr<const Image>& image, int width, int height, Ready ready);
    // Drops the copy, e.g. when the view shows another image.
    void clear();

    // The copy of `image` reduced to `width` × `height` pixels; any thread.
    static std::shared_ptr<const Image> make(const Image& image, int width, int height);

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace ui::detail
