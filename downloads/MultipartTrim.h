#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

// Where an uploaded file's stored bytes are cut: searching backwards for the delimiter D (CR LF, "--" and
// the boundary), the file is cut at the last place D starts, then at the last place it starts at least
// one byte before that cut's D would begin again (p - l - 1), and no more: the closing delimiter goes,
// and with one more part after the file's, that part goes too.
//
// The stored file can be a gigabyte, so its bytes are watched as they are written rather than read
// again backwards: only the last few places where D starts are kept, which is all the cuts can need.
class MultipartTrim {
public:
    explicit MultipartTrim(std::string delimiter);

    // The stored file's bytes, in order.
    void feed(std::string_view bytes);
    std::uint64_t length() const { return fed_; }
    // The length the file keeps.
    std::uint64_t trimmedLength() const;

private:
    void record(std::uint64_t position);

    std::string delimiter_;
    std::uint64_t fed_ = 0;
    std::string tail_;                   // the last bytes fed, fewer than the delimiter's length
    std::optional<std::uint64_t> last_;  // the last place D starts
    std::deque<std::uint64_t> recent_;   // places after last_ - l - 1, in order
    std::optional<std::uint64_t> best_;  // the last place at or before last_ - l - 1
};
