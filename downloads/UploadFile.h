#pragma once

#include "downloads/MultipartTrim.h"

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// The stored file of an upload, written on a thread of its own so that the main loop never waits for
// the disk: the pieces the connection appends are gathered into large writes, in order, and at most
// kQueueBytes wait at a time; whenWritable() holds the connection back beyond that. The file is made (in
// place of any file of that name, never through a link) by that thread too, since replacing a large
// file takes the file system a while. When it cannot be made, every piece is dropped.
class UploadFile {
public:
    static constexpr std::size_t kQueueBytes = std::size_t(2) << 20;

    // `delimiter`: the bytes whose last places are cut off at the end (see MultipartTrim).
    UploadFile(std::filesystem::path path, std::string delimiter);
    ~UploadFile();  // writes what waits, then closes the file
    UploadFile(const UploadFile&) = delete;
    UploadFile& operator=(const UploadFile&) = delete;

    // Main thread.
    void append(std::string_view bytes);
    // Calls `go` once less than kQueueBytes wait: at once, or later on the writing thread.
    void whenWritable(std::function<void()> go);
    // Calls `done`, on the writing thread, once everything appended is written and the file is trimmed.
    void finish(std::function<void()> done);

private:
    void write();
    bool open();
    void writeOut(const std::vector<char>& bytes);
    void trim();

    std::filesystem::path path_;
    MultipartTrim trim_;
    int fd_ = -1;
    bool failed_ = false;  // nothing more is written (nor watched) once a write failed

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<char> waiting_;
    std::function<void()> writable_;
    std::function<void()> finished_;
    bool closing_ = false;
    std::thread writer_;
};
