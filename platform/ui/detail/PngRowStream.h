#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace ui::detail {

class PngInflater;

// A PNG's stored rows (each its filter type, then its bytes), inflated a window of rows at a time. A large image
// is inflated on a thread of the stream's own, at most a few windows ahead of the reader, so that inflating and
// what the reader does with the rows overlap; a small one on the reader's thread. Either way it holds a few
// windows at most, whatever the stream would inflate to.
class PngRowStream {
public:
    PngRowStream(PngInflater& inflater, std::size_t storedRowBytes, int rows, std::size_t windowBytes,
                 std::size_t padding);
    // The most a stream of these rows holds.
    static std::size_t bytesFor(std::size_t storedRowBytes, std::size_t windowBytes, std::size_t padding);
    // Stops the inflating thread, wherever it is, and waits for it.
    ~PngRowStream();
    PngRowStream(const PngRowStream&) = delete;
    PngRowStream& operator=(const PngRowStream&) = delete;

    // The next window's rows, readable `padding` bytes past them; valid until the next call. Null when the stream
    // is broken or ends first, or every row has been read.
    const std::uint8_t* nextWindow(int& rows);
    // Once every row is read: whether the stream ends right after them, its check right.
    bool endsCleanly();

private:
    static constexpr int windowCount = 4;

    int rowsOf(int window) const;
    void inflateAll();
    void releaseHeld();

    PngInflater& inflater_;
    std::size_t storedRowBytes_;
    int rows_, windowRows_, windows_;
    std::vector<std::vector<std::uint8_t>> buffers_;

    std::mutex lock_;
    std::condition_variable changed_;
    int inflated_ = 0, read_ = 0;  // windows
    bool holding_ = false;        // the reader has window read_
    bool failed_ = false, ended_ = false, endsCleanly_ = false, stopping_ = false;
    std::thread worker_;
};

}  // namespace ui::detail
