// A 1 GiB download from nginx on loopback through the HTTP client's download requests, against the curl tool
// fetching the same address into the same folder in the same run, in turns: the whole file, and the second
// half of it resumed from a temporary file that holds the first. The client's peak resident memory over the
// whole download is held against a budget of 16 MiB, and the longest the main thread goes without turning while
// four downloads run at once against the time of one frame.
#include "bench/support/Compare.h"
#include "bench/support/Timing.h"

#include <utility>  // before Asio with g++ 12 and C++20

#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpRequestDelegate.h"
#include "tests/support/NginxServer.h"

#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kFileBytes = std::uint64_t(1) << 30;
constexpr int kRounds = 7;
constexpr double kLimit = 0.7;
constexpr double kMemoryBudgetBytes = 16.0 * 1024 * 1024;
constexpr std::uint64_t kParallelFileBytes = std::uint64_t(256) << 20;
constexpr double kFrameSeconds = 1.0 / 60;

// Bytes that neither compress nor repeat in a way a cache could notice.
void writeSource(const fs::path& path, std::uint64_t bytes) {
    std::ofstream out(path, std::ios::binary);
    std::vector<std::uint64_t> block(1 << 17);
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    for (std::uint64_t written = 0; written < bytes; written += block.size() * 8) {
        for (auto& word : block) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size() * 8));
    }
}

class Done : public net::HttpRequestDelegate {
public:
    bool ended = false;
    bool failed = false;
    void requestFinished(net::HttpRequest&) override { ended = true; }
    void requestFailed(net::HttpRequest&) override { ended = failed = true; }
};

// The download as the download manager starts it.
std::shared_ptr<net::HttpRequest> startDownload(const std::string& url, const fs::path& temporary,
                                                const fs::path& destination, const std::shared_ptr<Done>& done) {
    auto request = net::HttpRequest::create(url);
    request->setDelegate(done);
    request->setTimeOutSeconds(60);
    request->setTemporaryFileDownloadPath(temporary.string());
    request->setDownloadDestinationPath(destination.string());
    request->setAllowResumeForFileDownloads(true);
    request->setShouldContinueWhenAppEntersBackground(true);
    request->startAsynchronous();
    return request;
}

// The longest the main thread went between two turns of a timer due every frame, less the frame, while four
// downloads of the same file ran at once.
double longestStallOfFour(const std::string& url, const fs::path& out) {
    std::vector<std::shared_ptr<Done>> done;
    for (int i = 0; i < 4; ++i)
        startDownload(url, out / ("t" + std::to_string(i)), out / ("d" + std::to_string(i)),
                      done.emplace_back(std::make_shared<Done>()));
    auto last = bench::Clock::now();
    double longest = 0;
    auto timer = core::RunLoop::main().scheduleTimer(kFrameSeconds, true, [&](core::Timer&) {
        const auto now = bench::Clock::now();
        longest = std::max(longest, std::chrono::duration<double>(now - last).count() - kFrameSeconds);
        last = now;
    });
    core::RunLoop::main().runUntil([&] {
        for (const auto& one : done)
            if (!one->ended) return false;
        return true;
    }, 600);
    timer->invalidate();
    for (int i = 0; i < 4; ++i) {
        std::error_code ignored;
        if (done[i]->failed || fs::file_size(out / ("d" + std::to_string(i)), ignored) != kParallelFileBytes) {
            std::fprintf(stderr, "a parallel download failed\n");
            std::exit(2);
        }
        fs::remove(out / ("d" + std::to_string(i)), ignored);
    }
    return std::max(longest, 0.0);
}

double clientDownload(const std::string& url, const fs::path& temporary, const fs::path& destination) {
    auto done = std::make_shared<Done>();
    const auto start = bench::Clock::now();
    auto request = startDownload(url, temporary, destination, done);
    core::RunLoop::main().runUntil([&] { return done->ended; }, 600);
    const double seconds = bench::secondsSince(start);
    if (done->failed || fs::file_size(destination) != kFileBytes) {
        std::fprintf(stderr, "the client's download failed\n");
        std::exit(2);
    }
    return seconds;
}

double curlDownload(const std::vector<std::string>& arguments, const fs::path& destination) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const auto start = bench::Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) {
        std::perror("curl");
        std::exit(2);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = bench::secondsSince(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || fs::file_size(destination) != kFileBytes) {
        std::fprintf(stderr, "curl failed\n");
        std::exit(2);
    }
    return seconds;
}

std::size_t kilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string name = field;
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, name.size(), name) == 0) return std::stoul(line.substr(name.size()));
    return 0;
}

}  // namespace

int main() {
    char pattern[] = "/var/tmp/tovix-bench-download-XXXXXX";
    if (!::mkdtemp(pattern)) {
        std::perror("a folder for the benchmark");
        return 2;
    }
    const fs::path folder = pattern;
    const fs::path media = folder / "media", out = folder / "out";
    fs::create_directories(media);
    fs::create_directories(out);
    writeSource(media / "big.bin", kFileBytes);
    writeSource(media / "quarter.bin", kParallelFileBytes);
    {
        // The first half, as an interrupted download leaves it.
        std::ifstream in(media / "big.bin", std::ios::binary);
        std::ofstream half(folder / "half.bin", std::ios::binary);
        std::vector<char> buffer(1 << 20);
        for (std::uint64_t copied = 0; copied < kFileBytes / 2; copied += buffer.size()) {
            in.read(buffer.data(), std::streamsize(buffer.size()));
            half.write(buffer.data(), std::streamsize(buffer.size()));
        }
    }
    int exitCode = 0;
    {
        NginxServer nginx(media);
        const std::string url = nginx.url("/big.bin");
        const fs::path temporary = out / "temporary", destination = out / "big.bin";
        // Each side starts with the disk idle: the previous round's file (and a resumed round's copied first
        // half) written back, so no side's time includes the other's writeback.
        const auto clean = [&] {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            fs::remove(temporary.string() + ".validator", ignored);
            fs::remove(destination, ignored);
            ::sync();
        };

        // Memory first, on a process that has not downloaded yet.
        mallopt(M_ARENA_MAX, 1);
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        const std::size_t before = kilobytes("VmRSS:");
        clientDownload(url, temporary, destination);
        const double growth = double(kilobytes("VmHWM:") - std::min(before, kilobytes("VmHWM:"))) * 1024;
        clean();
        std::printf("download.get_1gib_memory: peak resident memory grew by %.1f MiB over the download\n",
                    growth / 1048576);
        bench::verdict("download.get_1gib_memory", growth / kMemoryBudgetBytes, 1.0);

        bench::compare("download.get_1gib", kLimit, kRounds,
                       {"client", [&] {
                            clean();
                            const double seconds = clientDownload(url, temporary, destination);
                            clean();
                            return seconds;
                        }},
                       {"curl -o", [&] {
                            clean();
                            const double seconds =
                                curlDownload({"curl", "-s", "-o", destination.string(), url}, destination);
                            clean();
                            return seconds;
                        }});
        bench::compare("download.resume_1gib", kLimit, kRounds,
                       {"client", [&] {
                            clean();
                            fs::copy_file(folder / "half.bin", temporary);
                            ::sync();
                            const double seconds = clientDownload(url, temporary, destination);
                            clean();
                            return seconds;
                        }},
                       {"curl -C -", [&] {
                            clean();
                            fs::copy_file(folder / "half.bin", destination);
                            ::sync();
                            const double seconds = curlDownload(
                                {"curl", "-s", "-C", "-", "-o", destination.string(), url}, destination);
                            clean();
                            return seconds;
                        }});
        bench::compare("download.four_at_once_main_thread_stall", 1.0, 3,
                       {"longest stall", [&] { return longestStallOfFour(nginx.url("/quarter.bin"), out); }},
                       bench::Budget{"a frame", kFrameSeconds});
        exitCode = bench::exitStatus();
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    std::fflush(stdout);
    std::_Exit(exitCode);
}
