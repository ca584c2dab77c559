/*
 * Keeps visited pages in a vector, with an index that is -1 until the first push.
 */
#include "platform/web/detail/WebHistory.h"

namespace web::detail {

void WebHistory::push(net::UrlRequest request, bool allowFiles) {
    // Cuts the forward list: at index 1 of 4 entries, 2 stay.
    entries_.resize(static_cast<std::size_t>(index_ + 1));
    entries_.push_back({std::move(request), {}, allowFiles});
    if (entries_.size() > kMaxEntries) entries_.erase(entries_.begin());
    index_ = static_cast<int>(entries_.size()) - 1;
}

void WebHistory::moveTo(int index) {
    if (index >= 0 && index < static_cast<int>(entries_.size())) index_ = index;
}

}  // namespace web::detail
