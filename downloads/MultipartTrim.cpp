/*
 * Finds, while an upload's bytes stream past, the length its stored file should keep. feed hands
 * each start of the delimiter to record in ascending order, and trimmedLength turns the recorded
 * places into one length. Pieces must come in file order, since positions count from the first
 * byte fed.
 */
#include "downloads/MultipartTrim.h"

#include <cstring>

MultipartTrim::MultipartTrim(std::string delimiter) : delimiter_(std::move(delimiter)) {}

void MultipartTrim::feed(std::string_view bytes) {
    const std::size_t l = delimiter_.size();
    if (l == 0 || bytes.empty()) {
        fed_ += bytes.size();
        return;
    }
    // Places that begin in the carried tail and end in the new bytes.
    if (!tail_.empty()) {
        std::string seam = tail_;
        seam.append(bytes.substr(0, l - 1));
        const std::uint64_t seamStart = fed_ - tail_.size();
        // tail_ holds at most l - 1 bytes, so a match starting in it must end in the new bytes and
        // isn't found twice.
        for (std::size_t at = 0; at < tail_.size(); ++at)
            if (seam.compare(at, l, delimiter_) == 0) record(seamStart + at);
    }
    const char* start = bytes.data();
    const char* end = start + bytes.size();
    for (const char* at = start; static_cast<std::size_t>(end - at) >= l;) {
        const void* found = memmem(at, static_cast<std::size_t>(end - at), delimiter_.data(), l);
        if (!found) break;
        const char* place = static_cast<const char*>(found);
        record(fed_ + static_cast<std::uint64_t>(place - start));
        // One byte on, not l, so overlapping places count too.
        at = place + 1;
    }
    fed_ += bytes.size();
    const std::size_t keep = l - 1;
    if (bytes.size() >= keep) {
        tail_.assign(bytes.substr(bytes.size() - keep));
    } else {
        tail_.append(bytes);
        if (tail_.size() > keep) tail_.erase(0, tail_.size() - keep);
    }
}

void MultipartTrim::record(std::uint64_t position) {
    last_ = position;
    recent_.push_back(position);
    const std::uint64_t reach = delimiter_.size() + 1;
    // With l = 4 the reach is 5: after places 10, 14 and 20, best_ is 14 and recent_ holds only
    // 20. The first test on position keeps the subtraction from wrapping below zero.
    while (!recent_.empty() && position >= reach && recent_.front() <= position - reach) {
        best_ = recent_.front();
        recent_.pop_front();
    }
}

std::uint64_t MultipartTrim::trimmedLength() const {
    if (!last_) return fed_;
    return best_ ? *best_ : *last_;
}
