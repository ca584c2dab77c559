/*
 * Producers queue bytes and callbacks under mutex_, and a single writer thread takes them out, so
 * disk calls and callbacks run with the mutex released. A pass swaps the whole queue out, lets a
 * held-back producer go on, then writes the batch. The finish callback and the closing flag are
 * looked at only on a pass that finds no bytes waiting, so queued data goes first.
 */
#include "downloads/UploadFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

// writer_ is declared last, so every member the thread touches is built before write() starts.
UploadFile::UploadFile(std::filesystem::path path, std::string delimiter)
    : path_(std::move(path)), trim_(std::move(delimiter)), writer_([this] { write(); }) {}

UploadFile::~UploadFile() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_one();
    writer_.join();
}

void UploadFile::append(std::string_view bytes) {
    {
        std::lock_guard lock(mutex_);
        waiting_.insert(waiting_.end(), bytes.begin(), bytes.end());
    }
    wake_.notify_one();
}

void UploadFile::whenWritable(std::function<void()> go) {
    {
        std::lock_guard lock(mutex_);
        if (waiting_.size() >= kQueueBytes) {
            // A full queue means the writer still has work and will pick this up on its next pass;
            // a second call before then replaces the first.
            writable_ = std::move(go);
            return;
        }
    }
    go();
}

void UploadFile::finish(std::function<void()> done) {
    {
        std::lock_guard lock(mutex_);
        finished_ = std::move(done);
    }
    wake_.notify_one();
}

void UploadFile::write() {
    const bool opened = open();
    std::vector<char> writing;
    for (;;) {
        std::function<void()> go, done;
        bool closing = false;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return !waiting_.empty() || finished_ || closing_; });
            // Swapping keeps the lock short and leaves the queue empty, which is why go may run
            // before the batch is written.
            writing.swap(waiting_);
            go = std::move(writable_);
            writable_ = nullptr;
            if (writing.empty()) {
                done = std::move(finished_);
                finished_ = nullptr;
                closing = closing_;
            }
        }
        if (go) go();
        if (!writing.empty()) {
            if (opened) writeOut(writing);
            writing.clear();
            if (writing.capacity() > 2 * kQueueBytes) writing.shrink_to_fit();
            continue;
        }
        if (done) {
            if (opened) trim();
            done();
        }
        if (closing) break;
    }
    if (fd_ >= 0) ::close(fd_);
}

bool UploadFile::open() {
    struct stat status {};
    // A link of that name is replaced, never followed: the bytes stay in the folder.
    if (::lstat(path_.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) ::unlink(path_.c_str());
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    return fd_ >= 0;
}

void UploadFile::writeOut(const std::vector<char>& bytes) {
    if (failed_) return;
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t wrote = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) break;
        // Only what the file took is fed, so the trimmer's length still matches the file's after a
        // short write.
        trim_.feed(std::string_view(bytes.data() + done, static_cast<std::size_t>(wrote)));
        done += static_cast<std::size_t>(wrote);
    }
    if (done < bytes.size()) failed_ = true;
}

void UploadFile::trim() {
    const std::uint64_t keep = trim_.trimmedLength();
    if (keep < trim_.length()) (void)::ftruncate(fd_, static_cast<off_t>(keep));
}
