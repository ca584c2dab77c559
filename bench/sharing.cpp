// The sharing server against nginx and a plain listing: a 1 GiB file fetched and uploaded, the main loop's
// longest delay and the memory taken during the upload, and the listing page of 10,000 files.
#include "bench/support/Compare.h"
#include "bench/support/NginxPeer.h"
#include "bench/support/TemporaryHome.h"
#include "bench/support/Timing.h"

#include "downloads/BrowseableIndex.h"
#include "downloads/SharingServer.h"
#include "platform/core/Html.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/server/HTTPServer.h"

#include <dirent.h>
#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <random>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kBig = std::uint64_t(1) << 30;
constexpr int kRounds = 3;
constexpr double kFrame = 0.016;

void makeBigFile(const fs::path& path) {
    std::mt19937_64 random(5);
    std::vector<std::uint64_t> block(1 << 17);  // 1 MiB
    std::ofstream out(path, std::ios::binary);
    for (std::uint64_t written = 0; written < kBig; written += block.size() * 8) {
        for (auto& word : block) word = random();
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
    }
}

int shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// A client process against the server on the main loop, which serves until the client has ended.
double whileServing(const std::string& command) {
    std::atomic<bool> done{false};
    int status = 0;
    const auto start = bench::Clock::now();
    std::thread client([&] {
        status = shell(command);
        done = true;
        core::RunLoop::main().post([] {});  // wakes the loop to see it
    });
    core::RunLoop::main().runUntil([&] { return done.load(); }, 600);
    const double seconds = bench::secondsSince(start);
    client.join();
    if (status != 0) {
        std::fprintf(stderr, "client failed: %s\n", command.c_str());
        std::exit(1);
    }
    return seconds;
}

double timed(const std::string& command) {
    int status = 0;
    const double seconds = bench::secondsOf([&] { status = shell(command); });
    if (status != 0) {
        std::fprintf(stderr, "client failed: %s\n", command.c_str());
        std::exit(1);
    }
    return seconds;
}

std::size_t residentPeakKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stoul(line.substr(6));
    return 0;
}

std::size_t residentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6));
    return 0;
}

// The plain baseline of a listing: readdir, stat and escape, no page frame.
void plainListing(const std::string& folder, const std::string& prefix, std::string& out) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "/" + name;
        struct stat status {};
        ::lstat(path.c_str(), &status);
        out += "<a href=\"" + core::escapeHtml(prefix + name) + "\">" + core::escapeHtml(prefix + name) + "</a>\n";
        if (S_ISDIR(status.st_mode)) plainListing(path, prefix + name + "/", out);
    }
    ::closedir(dir);
}

}  // namespace

int main() {
    bench::TemporaryHome home;
    const fs::path documents = core::Sandbox::documents();
    const fs::path work = core::Sandbox::home() / "bench";
    const fs::path www = work / "www";
    fs::create_directories(www);
    fs::create_directories(documents);

    std::printf("making a 1 GiB file...\n");
    std::fflush(stdout);
    const fs::path big = www / "big.bin";
    makeBigFile(big);
    fs::create_hard_link(big, documents / "big.bin");  // the same bytes, in the same page cache, for both

    bench::NginxPeer nginx(work, www);
    SharingServer sharing(documents, SharingServer::Endpoint{0, "127.0.0.1"});
    sharing.startStopServer(true);
    const std::string ours = "http://127.0.0.1:" + std::to_string(sharing.httpServer().port());
    const std::string theirs = "http://127.0.0.1:" + std::to_string(nginx.port());

    bench::compare("share.get_1gib", 1.1, kRounds,
                   {"ours", [&] { return whileServing("curl -sf -o /dev/null " + ours + "/big.bin"); }},
                   {"nginx", [&] { return timed("curl -sf -o /dev/null " + theirs + "/big.bin"); }});

    // Uploads: a multipart form into the downloads folder against nginx's PUT into a file. Meanwhile a timer
    // on the main loop, due every millisecond, notes how late it fires; the peak of resident memory is read.
    double longestDelay = 0;
    std::size_t peakGrowth = 0;
    bench::Samples stalls{"the longest timer delay", {}};
    const auto ourUpload = [&] {
        fs::remove(documents / "upload.bin");
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        const std::size_t before = residentKilobytes();
        longestDelay = 0;
        double due = core::RunLoop::main().now() + 0.001;
        auto timer = core::RunLoop::main().scheduleTimer(0.001, true, [&](auto&&...) {
            const double now = core::RunLoop::main().now();
            longestDelay = std::max(longestDelay, now - due);
            due = now + 0.001;
        });
        const double seconds = whileServing("curl -sf -o /dev/null -F 'file=@" + big.string() + ";filename=upload.bin' " + ours + "/");
        timer->invalidate();
        stalls.seconds.push_back(longestDelay);
        peakGrowth = std::max(peakGrowth, (residentPeakKilobytes() - std::min(before, residentPeakKilobytes())) * 1024);
        if (fs::file_size(documents / "upload.bin") != kBig) {
            std::fprintf(stderr, "the upload did not arrive whole\n");
            std::exit(1);
        }
        return seconds;
    };
    const auto nginxUpload = [&] {
        const double seconds = timed("curl -sf -o /dev/null -T " + big.string() + " " + theirs + "/upload/upload.bin");
        fs::remove(www / "upload" / "upload.bin");
        return seconds;
    };
    bench::compare("share.upload_1gib", 1.1, kRounds, {"ours", ourUpload}, {"nginx", nginxUpload});
    // Each round's longest delay, their median as every comparison here takes; the longest of all is shown too.
    std::printf("share.upload_stall: the longest delay of all rounds %s\n",
                bench::duration(*std::max_element(stalls.seconds.begin(), stalls.seconds.end())).c_str());
    bench::report("share.upload_stall", 1, stalls, bench::Budget{"a frame", kFrame});
    std::printf("share.upload_memory: peak resident memory grew by %.1f MiB over the upload\n", peakGrowth / 1048576.0);
    bench::verdict("share.upload_memory", double(peakGrowth) / double(16 << 20), 1);
    fs::remove(documents / "upload.bin");
    fs::remove(documents / "big.bin");
    fs::remove(big);

    // 10,000 files in 100 folders.
    const fs::path tree = documents / "tree";
    for (int folder = 0; folder < 100; ++folder) {
        const fs::path dir = tree / ("folder " + std::to_string(folder));
        fs::create_directories(dir);
        for (int file = 0; file < 100; ++file) std::ofstream(dir / ("clip <" + std::to_string(file) + "> & co.mp4")) << "x";
    }
    // The page as the connection makes it, against the least a listing must do.
    std::string page, plain;
    bench::compare("share.listing_10k", 1.2, 11,
                   {"ours", [&] { return bench::secondsOf([&] { page = BrowseableIndex::page(tree, ""); }); }},
                   {"readdir + stat + escape", [&] {
                        return bench::secondsOf([&] {
                            plain.clear();
                            plainListing(tree.string(), "", plain);
                        });
                    }});
    return bench::exitStatus();
}
