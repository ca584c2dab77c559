#pragma once

#include "platform/ui/Forward.h"

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace web::detail {

// The images of one page by their absolute address: asked for by the parsing thread while it lays the
// page out, filled by the main thread as they arrive, drawn by the main thread. Thread-safe.
class WebImageStore {
public:
    // Addresses asked for beyond this many are not fetched.
    static constexpr std::size_t kMaxImages = 300;
    // The decoded pixels of all of a page's images together.
    static constexpr std::size_t kMaxImageBytes = 128u << 20;

    // Any thread, before an image decodes: takes its pixels' bytes from the page's budget, or answers false and
    // takes nothing when they do not fit. A decode that fails gives them back.
    bool reserve(std::size_t bytes);
    void release(std::size_t bytes);
    std::size_t reservedBytes() const;

    // The parsing thread: the page wants this image. False once the limit is reached.
    bool request(const std::string& url);
    // Asked for and not yet handed to a fetch, at most `most` of them; each address comes out once.
    std::vector<std::string> takeRequests(std::size_t most = kMaxImages);

    // The image arrived (nullptr: it failed or does not decode, and stays missing).
    void put(const std::string& url, std::shared_ptr<const ui::Image> image);
    std::shared_ptr<const ui::Image> find(const std::string& url) const;
    std::size_t imageCount() const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, bool> requested_;  // address -> handed to a fetch
    std::map<std::string, std::shared_ptr<const ui::Image>> images_;
    std::size_t reservedBytes_ = 0;
};

}  // namespace web::detail
