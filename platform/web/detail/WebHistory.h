#pragma once

#include "platform/net/UrlRequest.h"
#include "platform/ui/Geometry.h"

#include <cstddef>
#include <vector>

namespace web::detail {

// The pages a web view has shown, oldest first, and which of them is shown now. Entries ahead of the
// current one are the forward list, dropped when a new page is visited.
class WebHistory {
public:
    // Older entries go first beyond this many.
    static constexpr std::size_t kMaxEntries = 100;

    struct Entry {
        net::UrlRequest request;
        ui::Point contentOffset;  // where the page was scrolled when it was left
        bool allowFiles = false;  // loaded by the program, not reached from a remote page
    };

    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    int index() const { return index_; }
    bool canGoBack() const { return index_ > 0; }
    bool canGoForward() const { return index_ + 1 < static_cast<int>(entries_.size()); }

    Entry* current() { return at(index_); }
    Entry* at(int index) {
        return index >= 0 && index < static_cast<int>(entries_.size()) ? &entries_[static_cast<std::size_t>(index)] : nullptr;
    }

    // A new page after the current one.
    void push(net::UrlRequest request, bool allowFiles);
    // A back or forward move has arrived at `index`.
    void moveTo(int index);

private:
    std::vector<Entry> entries_;
    int index_ = -1;
};

}  // namespace web::detail
