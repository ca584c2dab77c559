/*
 * Splits the rows into windows and hands them to the reader in order. With enough windows a worker
 * thread fills a ring of buffers ahead of the reader; otherwise nextWindow() inflates each window
 * itself into a single buffer. In the threaded case lock_ guards the counters inflated_ and read_,
 * which tell whose turn each slot is, and changed_ wakes the other side when they move.
 */
#include "platform/ui/detail/PngRowStream.h"

#include "platform/ui/detail/PngInflater.h"

#include <algorithm>
#include <system_error>

namespace ui::detail {

namespace {

// Below this many windows a thread's start costs more than the overlap saves.
constexpr int windowsForAThread = 4;

}  // namespace

// A window holds as many whole rows as fit, but at least one: 65536 bytes at 4001 a row give 16
// rows, and 100 rows then make 7 windows. Both storedRowBytes and rows must be at least 1.
PngRowStream::PngRowStream(PngInflater& inflater, std::size_t storedRowBytes, int rows, std::size_t windowBytes,
                           std::size_t padding)
    : inflater_(inflater), storedRowBytes_(storedRowBytes), rows_(rows),
      windowRows_(int(std::clamp<std::size_t>(windowBytes / storedRowBytes, 1, std::size_t(rows)))),
      windows_((rows + windowRows_ - 1) / windowRows_) {
    const bool threaded = windows_ >= windowsForAThread;
    buffers_.resize(threaded ? windowCount : 1);
    for (auto& buffer : buffers_) buffer.resize(storedRowBytes_ * std::size_t(windowRows_) + padding);
    if (!threaded) return;
    try {
        // Started last, because inflateAll() uses the buffers and counts set up above.
        worker_ = std::thread([this] { inflateAll(); });
    } catch (const std::system_error&) {
        // worker_ stays unjoinable, which is how the other methods know to work without a thread.
        buffers_.resize(1);  // no thread to be had: inflate on the reader's
    }
}

PngRowStream::~PngRowStream() {
    if (!worker_.joinable()) return;
    {
        std::lock_guard guard(lock_);
        // Set under the lock so that the worker cannot miss it between testing its condition and
        // going to sleep. A read under way still finishes before join() returns.
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

std::size_t PngRowStream::bytesFor(std::size_t storedRowBytes, std::size_t windowBytes, std::size_t padding) {
    // The larger of the two counts because a row longer than windowBytes still gets a window of
    // its own.
    return windowCount * (std::max(windowBytes, storedRowBytes) + padding);
}

// The last window may be short: of 100 rows in windows of 16, window 6 has 4.
int PngRowStream::rowsOf(int window) const { return std::min(windowRows_, rows_ - window * windowRows_); }

void PngRowStream::inflateAll() {
    for (int window = 0; window < windows_; ++window) {
        {
            std::unique_lock guard(lock_);
            // read_ counts windows given back, so one the reader still holds keeps its slot. With
            // windows 0 to 3 inflated and 0 held, window 4 waits, since it would overwrite slot 0.
            changed_.wait(guard, [&] { return stopping_ || inflated_ - read_ < windowCount; });
            if (stopping_) return;
        }
        // The reader is done with this window and takes it again only once it is counted in: no lock to fill it.
        const bool ok = inflater_.read(buffers_[std::size_t(window % windowCount)].data(),
                                       storedRowBytes_ * std::size_t(rowsOf(window)));
        {
            std::lock_guard guard(lock_);
            if (ok) ++inflated_;
            failed_ = !ok;
        }
        changed_.notify_all();
        if (!ok) return;
    }
    const bool clean = inflater_.endsHere();
    {
        std::lock_guard guard(lock_);
        ended_ = true;
        endsCleanly_ = clean;
    }
    changed_.notify_all();
}

// With a worker running, the caller must hold lock_, and must notify afterwards as a slot may have
// come free.
void PngRowStream::releaseHeld() {
    if (!holding_) return;
    holding_ = false;
    ++read_;
}

const std::uint8_t* PngRowStream::nextWindow(int& rows) {
    if (!worker_.joinable()) {
        releaseHeld();
        if (failed_ || read_ == windows_) return nullptr;
        rows = rowsOf(read_);
        failed_ = !inflater_.read(buffers_[0].data(), storedRowBytes_ * std::size_t(rows));
        holding_ = !failed_;
        return holding_ ? buffers_[0].data() : nullptr;
    }
    std::unique_lock guard(lock_);
    releaseHeld();
    changed_.notify_all();
    if (read_ == windows_) return nullptr;
    changed_.wait(guard, [&] { return failed_ || inflated_ > read_; });
    // Reached after a failure, but only once the good windows inflated before it have been handed
    // out.
    if (inflated_ == read_) return nullptr;
    holding_ = true;
    rows = rowsOf(read_);
    return buffers_[std::size_t(read_ % windowCount)].data();
}

bool PngRowStream::endsCleanly() {
    if (!worker_.joinable()) {
        releaseHeld();
        return !failed_ && read_ == windows_ && inflater_.endsHere();
    }
    std::unique_lock guard(lock_);
    // Gives back the last window, without which read_ would stay one short of windows_ in the test
    // below.
    releaseHeld();
    changed_.notify_all();
    changed_.wait(guard, [&] { return failed_ || ended_; });
    return ended_ && endsCleanly_ && read_ == windows_;
}

}  // namespace ui::detail
