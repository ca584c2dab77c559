/*
 * Writes a file on a thread of its own so that the caller of take() does not wait for the disk.
 * take() fills chunks, handOver() queues them and run() writes them in order; mutex_ guards the
 * buffers, flags and error they share. When too much is queued, take() refuses and run() later
 * calls drained_. close() hands over the last partial chunk, waits for the thread and returns the
 * first error.
 */
#include "platform/net/detail/FileWriter.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace net::detail {

FileWriter::FileWriter(int fd, std::function<void()> drained) : fd_(fd), drained_(std::move(drained)) {
    filling_.reserve(kChunkBytes);
    thread_ = std::thread([this] { run(); });
}

FileWriter::~FileWriter() { close(); }

bool FileWriter::take(const char* data, std::size_t length) {
    std::unique_lock lock(mutex_);
    if (error_) return true;  // the caller sees failed() and ends the transfer
    // A refusal takes none of the bytes, so the same data must be offered again. It needs
    // something queued, because only a processed chunk leads to drained_; with nothing queued even
    // an oversized piece is accepted.
    if (queuedBytes_ + filling_.size() + length > kMaxBufferedBytes && queuedBytes_ > 0) {
        refused_ = true;
        return false;
    }
    while (length > 0) {
        const std::size_t room = kChunkBytes - filling_.size();
        const std::size_t now = std::min(room, length);
        filling_.insert(filling_.end(), data, data + now);
        data += now;
        length -= now;
        if (filling_.size() == kChunkBytes) handOver();
    }
    return true;
}

// Call with mutex_ held.
void FileWriter::handOver() {
    if (filling_.empty()) return;
    queuedBytes_ += filling_.size();
    queue_.push_back(std::move(filling_));
    if (!spare_.empty()) {
        filling_ = std::move(spare_.back());
        spare_.pop_back();
        filling_.clear();
    } else {
        filling_ = {};
        filling_.reserve(kChunkBytes);
    }
    wake_.notify_one();
}

std::optional<std::string> FileWriter::close() {
    {
        std::lock_guard lock(mutex_);
        // A repeated close, such as the destructor's after an explicit one, only returns the kept
        // error.
        if (closing_ && !thread_.joinable()) return error_;
        handOver();
        closing_ = true;
        wake_.notify_one();
    }
    // Joined without the lock, since run() needs mutex_ to work off the queue.
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) {
        if (::close(fd_) != 0 && !error_) error_ = std::string("The file could not be closed: ") + std::strerror(errno);
        fd_ = -1;
    }
    return error_;
}

bool FileWriter::failed() const {
    std::lock_guard lock(mutex_);
    return error_.has_value();
}

void FileWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return !queue_.empty() || closing_; });
        // Closing ends the thread only once the queue is empty, so chunks queued earlier are still
        // handled.
        if (queue_.empty()) return;
        std::vector<char> chunk = std::move(queue_.front());
        queue_.pop_front();
        // After a failure later chunks are dropped unwritten, but still leave the count.
        const bool failedBefore = error_.has_value();
        lock.unlock();

        std::optional<std::string> error;
        for (std::size_t done = 0; !failedBefore && done < chunk.size();) {
            const ssize_t wrote = ::write(fd_, chunk.data() + done, chunk.size() - done);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) {
                error = std::string("The file could not be written: ") + std::strerror(errno);
                break;
            }
            // write() may take only part of a chunk; the loop goes on from there.
            done += static_cast<std::size_t>(wrote);
        }

        lock.lock();
        queuedBytes_ -= chunk.size();
        if (error && !error_) error_ = std::move(error);
        if (spare_.size() < 2) spare_.push_back(std::move(chunk));
        const bool wake = refused_;
        refused_ = false;
        if (wake && drained_) {
            // Unlocked because the callback may lead back into take(), which locks mutex_.
            lock.unlock();
            drained_();
            lock.lock();
        }
    }
}

}  // namespace net::detail
