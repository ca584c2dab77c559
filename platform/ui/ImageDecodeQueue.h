#pragma once

#include "platform/ui/Forward.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace ui {

// Image decodes on the background pool, a few at a time, in the order they were asked for. A decode may hold
// up to its limits' maxBytes while it runs (ImageLimits), so how many run at once bounds what they hold
// together, however many are asked for. Each result is handed to its `done` on the main loop; what is still
// waiting when the queue goes is dropped, and a decode under way then reports to nobody. Main thread.
class ImageDecodeQueue {
public:
    using Decode = std::function<std::shared_ptr<const Image>()>;
    using Done = std::function<void(std::shared_ptr<const Image>)>;

    explicit ImageDecodeQueue(unsigned atOnce);
    ~ImageDecodeQueue();
    ImageDecodeQueue(const ImageDecodeQueue&) = delete;
    ImageDecodeQueue& operator=(const ImageDecodeQueue&) = delete;

    void add(Decode decode, Done done);
    // Running or waiting.
    std::size_t count() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace ui
