#include "platform/archive/ZipExtractor.h"

#include "platform/archive/ZipEntryName.h"

#include <unzip.h>
#include <zlib.h>

#include <array>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace archive {

namespace {

constexpr std::size_t kReadChunk = 1 << 20;
constexpr int kHostUnix = 3, kHostMac = 19;
// The zip format stores a name's length in 16 bits.
constexpr std::size_t kMaxNameBytes = 0xFFFF;

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

struct ZipCloser {
    void operator()(void* zip) const { unzClose(zip); }
};

bool isSymbolicLink(const unz_file_info64& info) {
    const int host = static_cast<int>(info.version >> 8);
    return (host == kHostUnix || host == kHostMac) && ((info.external_fa >> 16) & S_IFMT) == S_IFLNK;
}

// Walks down from `root`, making each missing folder; a link or a file in the way fails the walk.
Fd openFolder(int root, const std::vector<std::string>& components, std::size_t count) {
    Fd folder(::fcntl(root, F_DUPFD_CLOEXEC, 0));
    for (std::size_t i = 0; i < count && folder; ++i) {
        const char* name = components[i].c_str();
        if (::mkdirat(folder.get(), name, 0755) != 0 && errno != EEXIST) return Fd();
        folder = Fd(::openat(folder.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return folder;
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A fresh name beside the file: the entry is written there and renamed over its place, so whatever stood
// there before (a link, a hard link to a file elsewhere) is replaced and never written through.
std::string partName(const std::string& leaf) {
    static std::atomic<unsigned> serial{0};
    return "." + leaf.substr(0, 200) + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
}

// At most this many threads inflate at once; more only fight over the disk.
constexpr unsigned kMaxWorkers = 8;
// Below this many bytes to inflate, threads cost more than they save.
constexpr std::uint64_t kBytesPerWorker = 4 << 20;

using Outcome = ZipExtractor::Outcome;

// One entry to act on, in the archive's order.
struct Task {
    bool folder = false;
    std::string rawName;
    std::vector<std::string> parts;
    unz64_file_pos position{};
    std::uint64_t size = 0;  // declared
    std::uint64_t compressedSize = 0;
    std::uint32_t crc = 0;
    unsigned long method = 0;
};

// Reads an entry's stored bytes from the archive, in chunks, never past what it declares.
class EntryReader {
public:
    EntryReader(int archive, std::uint64_t offset, std::uint64_t size) : fd_(archive), offset_(offset), left_(size) {}
    // The next chunk into `buffer`: its size, 0 at the end, -1 when the archive ends early or fails.
    ssize_t read(std::vector<char>& buffer) {
        if (left_ == 0) return 0;
        const std::size_t want = std::size_t(std::min<std::uint64_t>(left_, buffer.size()));
        ssize_t n;
        do n = ::pread(fd_, buffer.data(), want, off_t(offset_)); while (n < 0 && errno == EINTR);
        if (n <= 0) return -1;
        offset_ += std::uint64_t(n);
        left_ -= std::uint64_t(n);
        return n;
    }

private:
    int fd_;
    std::uint64_t offset_, left_;
};

// The bytes as they inflate: counted against what the entry declares, summed for the CRC, written.
class EntrySink {
public:
    EntrySink(int file, std::uint64_t declared) : file_(file), declared_(declared) {}
    Outcome take(const char* data, std::size_t size) {
        inflated_ += size;
        // Counted, not trusted: more than the entry declared (which the limits have checked) is damage,
        // refused as it comes.
        if (inflated_ > declared_) return Outcome::EntryUnreadable;
        crc_ = crc32_z(crc_, reinterpret_cast<const Bytef*>(data), size);
        return writeAll(file_, data, size) ? Outcome::Extracted : Outcome::EntryUnwritable;
    }
    bool matches(const Task& task) const { return inflated_ == task.size && crc_ == task.crc; }

private:
    int file_;
    std::uint64_t declared_;
    std::uint64_t inflated_ = 0;
    uLong crc_ = crc32_z(0, nullptr, 0);
};

Outcome copyStored(EntryReader& reader, EntrySink& sink, std::vector<char>& buffer) {
    for (;;) {
        const ssize_t n = reader.read(buffer);
        if (n == 0) return Outcome::Extracted;
        if (n < 0) return Outcome::EntryUnreadable;
        if (Outcome o = sink.take(buffer.data(), std::size_t(n)); o != Outcome::Extracted) return o;
    }
}

Outcome inflateDeflated(EntryReader& reader, EntrySink& sink, std::vector<char>& input, std::vector<char>& output) {
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return Outcome::EntryUnreadable;
    struct End {
        z_stream& s;
        ~End() { inflateEnd(&s); }
    } end{stream};
    for (;;) {
        if (stream.avail_in == 0) {
            const ssize_t n = reader.read(input);
            if (n <= 0) return Outcome::EntryUnreadable;  // the data ended before the stream did
            stream.next_in = reinterpret_cast<Bytef*>(input.data());
            stream.avail_in = uInt(n);
        }
        stream.next_out = reinterpret_cast<Bytef*>(output.data());
        stream.avail_out = uInt(output.size());
        const int status = ::inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) return Outcome::EntryUnreadable;
        const std::size_t produced = output.size() - stream.avail_out;
        if (Outcome o = sink.take(output.data(), produced); o != Outcome::Extracted) return o;
        if (status == Z_STREAM_END) return Outcome::Extracted;
    }
}

// What a worker made of a file entry: its data in a part file beside its place, or why not.
struct Result {
    bool done = false;
    Outcome outcome = Outcome::Extracted;
    std::string part;
};

// Buffers of one worker.
struct Buffers {
    std::vector<char> input = std::vector<char>(kReadChunk);
    std::vector<char> output = std::vector<char>(kReadChunk);
};

// Inflates one file entry into a part file of its folder; the part is removed again on failure. minizip
// finds the entry's data past its local header; the data itself is read in large chunks and inflated here.
Outcome inflateEntry(void* zip, int archive, int root, const Task& task, Buffers& buffers, std::string& part) {
    if (task.method != 0 && task.method != Z_DEFLATED) return Outcome::EntryUnreadable;
    if (unzGoToFilePos64(zip, &task.position) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK)
        return Outcome::EntryUnreadable;
    const std::uint64_t offset = unzGetCurrentFileZStreamPos64(zip);
    unzCloseCurrentFile(zip);
    const Fd folder = openFolder(root, task.parts, task.parts.size() - 1);
    if (!folder) return Outcome::EntryUnwritable;
    part = partName(task.parts.back());
    const Fd file(::openat(folder.get(), part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!file) {
        part.clear();
        return Outcome::EntryUnwritable;
    }
    EntryReader reader(archive, offset, task.compressedSize);
    EntrySink sink(file.get(), task.size);
    Outcome outcome = task.method == 0 ? copyStored(reader, sink, buffers.input)
                                       : inflateDeflated(reader, sink, buffers.input, buffers.output);
    // The size and the CRC are known only once the entry has been read to its end.
    if (outcome == Outcome::Extracted && !sink.matches(task)) outcome = Outcome::EntryUnreadable;
    if (outcome != Outcome::Extracted) {
        ::unlinkat(folder.get(), part.c_str(), 0);
        part.clear();
    }
    return outcome;
}

// The tasks shared by the workers, who take them in order, and the thread that commits their results in
// the same order. Each worker reads the archive through a handle of its own.
class Extraction {
public:
    Extraction(const std::filesystem::path& archive, int root, const std::vector<Task>& tasks)
        : archive_(archive), root_(root), tasks_(tasks), results_(tasks.size()) {}

    void work() {
        std::unique_ptr<void, ZipCloser> zip(unzOpen64(archive_.c_str()));
        const Fd archive(::open(archive_.c_str(), O_RDONLY | O_CLOEXEC));
        Buffers buffers;
        for (;;) {
            const std::size_t i = next_.fetch_add(1);
            // Tasks are taken in order, so once one is past a failure every later one is too. Every task
            // before the first failure is done, for the commit waits for each of them.
            if (i >= tasks_.size() || i > firstFailure_.load()) return;
            Result result;
            if (!tasks_[i].folder) {
                result.outcome = zip && archive ? inflateEntry(zip.get(), archive.get(), root_, tasks_[i], buffers, result.part)
                                                : Outcome::EntryUnreadable;
            }
            // Nothing after a failed entry takes its place, so there is no use going on.
            if (result.outcome != Outcome::Extracted) noteFailure(i);
            std::lock_guard lock(mutex_);
            result.done = true;
            results_[i] = std::move(result);
            changed_.notify_all();
        }
    }

    // Puts every finished entry in its place in the archive's order, up to the first that fails; parts of
    // the entries after it are removed. Waits for the workers.
    std::pair<Outcome, std::size_t> commit(std::vector<std::thread>& workers) {
        std::pair<Outcome, std::size_t> outcome{Outcome::Extracted, tasks_.size()};
        for (std::size_t i = 0; i < tasks_.size(); ++i) {
            Result result;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return results_[i].done; });
                result = std::move(results_[i]);
                results_[i].part.clear();
            }
            Outcome entry = result.outcome;
            if (entry == Outcome::Extracted) entry = place(tasks_[i], result.part);
            if (entry != Outcome::Extracted) {
                outcome = {entry, i};
                break;
            }
        }
        noteFailure(outcome.second);
        for (auto& worker : workers) worker.join();
        // What the workers finished beyond the failure never takes its place.
        for (std::size_t i = outcome.second + 1; i < tasks_.size(); ++i) {
            if (results_[i].part.empty()) continue;
            const Task& task = tasks_[i];
            if (Fd folder = openFolder(root_, task.parts, task.parts.size() - 1))
                ::unlinkat(folder.get(), results_[i].part.c_str(), 0);
        }
        return outcome;
    }

private:
    void noteFailure(std::size_t index) {
        std::size_t seen = firstFailure_.load();
        while (index < seen && !firstFailure_.compare_exchange_weak(seen, index)) {
        }
    }

    Outcome place(const Task& task, const std::string& part) {
        if (task.folder) return openFolder(root_, task.parts, task.parts.size()) ? Outcome::Extracted : Outcome::EntryUnwritable;
        const Fd folder = openFolder(root_, task.parts, task.parts.size() - 1);
        if (folder && ::renameat(folder.get(), part.c_str(), folder.get(), task.parts.back().c_str()) == 0)
            return Outcome::Extracted;
        if (folder) ::unlinkat(folder.get(), part.c_str(), 0);
        return Outcome::EntryUnwritable;
    }

    const std::filesystem::path& archive_;
    const int root_;
    const std::vector<Task>& tasks_;
    std::vector<Result> results_;
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> firstFailure_{SIZE_MAX};
    std::mutex mutex_;
    std::condition_variable changed_;
};

}  // namespace

ZipExtractor::Outcome ZipExtractor::extract(const std::filesystem::path& archivePath, const std::filesystem::path& destination) {
    failedEntry_.clear();
    std::unique_ptr<void, ZipCloser> zip(unzOpen64(archivePath.c_str()));
    if (!zip) return Outcome::ArchiveUnreadable;
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip.get(), &global) != UNZ_OK) return Outcome::ArchiveUnreadable;
    if (global.number_entry > limits_.maxEntries) return Outcome::TooLarge;

    const Fd root(::open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root) return Outcome::DestinationUnusable;

    // The plan, from the central directory alone: every entry up to the first that is refused before a byte
    // is inflated (an unsafe name, encryption, a declared size beyond the limits).
    std::vector<Task> tasks;
    std::optional<std::pair<Outcome, std::string>> refused;
    std::vector<char> nameBuffer(kMaxNameBytes + 1);
    std::uint64_t declared = 0;
    int status = unzGoToFirstFile(zip.get());
    for (; status == UNZ_OK && !refused; status = unzGoToNextFile(zip.get())) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip.get(), &info, nameBuffer.data(), nameBuffer.size(), nullptr, 0, nullptr, 0) != UNZ_OK) {
            refused.emplace(Outcome::EntryUnreadable, "");
            break;
        }
        std::string rawName(nameBuffer.data(), std::min<std::size_t>(info.size_filename, kMaxNameBytes));
        auto name = ZipEntryName::parse(rawName);
        if (!name) {
            refused.emplace(Outcome::UnsafeName, std::move(rawName));
            break;
        }
        // A link could point anywhere; the platform's extractor never made them either.
        if (isSymbolicLink(info)) continue;
        Task task{name->isFolder(), std::move(rawName), name->components(), {}, info.uncompressed_size,
                  info.compressed_size, std::uint32_t(info.crc), info.compression_method};
        if (!task.folder) {
            if (info.flag & 1) {
                refused.emplace(Outcome::EntryUnreadable, std::move(task.rawName));
                break;
            }
            if (info.uncompressed_size > limits_.maxEntryBytes || declared + info.uncompressed_size > limits_.maxTotalBytes) {
                refused.emplace(Outcome::TooLarge, std::move(task.rawName));
                break;
            }
            // Every entry inflates to exactly what it declares or fails, so the declared sum is the total.
            declared += info.uncompressed_size;
            if (unzGetFilePos64(zip.get(), &task.position) != UNZ_OK) {
                refused.emplace(Outcome::EntryUnreadable, std::move(task.rawName));
                break;
            }
        }
        tasks.push_back(std::move(task));
    }
    if (!refused && status != UNZ_END_OF_LIST_OF_FILE) refused.emplace(Outcome::EntryUnreadable, "");
    zip.reset();

    Extraction extraction(archivePath, root.get(), tasks);
    const unsigned wanted = unsigned(std::clamp<std::uint64_t>(declared / kBytesPerWorker, 1, kMaxWorkers));
    const unsigned workerCount = std::min({wanted, std::max(1u, std::thread::hardware_concurrency()),
                                           unsigned(std::max<std::size_t>(tasks.size(), 1))});
    std::vector<std::thread> workers;
    for (unsigned i = 1; i < workerCount; ++i) {
        try {
            workers.emplace_back([&extraction] { extraction.work(); });
        } catch (const std::system_error&) {
            break;  // fewer threads: the others take the work
        }
    }
    extraction.work();  // the calling thread works too, and commits once it runs out of work
    const auto [outcome, failedAt] = extraction.commit(workers);
    if (outcome != Outcome::Extracted) {
        failedEntry_ = tasks[failedAt].rawName;
        return outcome;
    }
    if (refused) {
        failedEntry_ = refused->second;
        return refused->first;
    }
    return Outcome::Extracted;
}

}  // namespace archive
