#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace net::detail {

// Writes a download's bytes to its file on a thread of its own, so that receiving the next bytes and writing
// the last ones overlap and the client's thread never waits on the disk. What it holds is bounded: when
// kMaxBufferedBytes are waiting, take() refuses and the caller pauses its transfer until `drained` is called
// (on the writer's thread) to say there is room again.
class FileWriter {
public:
    // Pieces small enough to be written while still in the cache they were copied into.
    static constexpr std::size_t kChunkBytes = 256 << 10;
    static constexpr std::size_t kMaxBufferedBytes = 16 * kChunkBytes;

    // Takes over `fd`, already positioned where the bytes go.
    FileWriter(int fd, std::function<void()> drained);
    // Writes what is left and closes the file.
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // The client's thread. All or nothing: false when the bytes do not fit now, and then none are taken.
    bool take(const char* data, std::size_t length);
    // The client's thread. Writes everything taken and closes the file; the first write error, if any.
    std::optional<std::string> close();
    // Any thread: a write has failed; nothing more is written.
    bool failed() const;

private:
    void run();
    void handOver();  // the filling chunk goes to the queue; call with the mutex held

    int fd_;
    std::function<void()> drained_;
    std::vector<char> filling_;

    mutable std::mutex mutex_;  // guards the fields below
    std::condition_variable wake_;
    std::deque<std::vector<char>> queue_;
    std::vector<std::vector<char>> spare_;  // written chunks, kept for reuse
    std::size_t queuedBytes_ = 0;
    bool refused_ = false;
    bool closing_ = false;
    std::optional<std::string> error_;

    std::thread thread_;
};

}  // namespace net::detail
