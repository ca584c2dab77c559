// The zip extractor against bsdtar extracting the same archive in the same run: 1 GB in 5,000 entries,
// half of them text (deflated at the fastest level, which costs the extractor as much as any) and half random bytes (stored, as archivers keep what does not shrink), in
// 50 folders. Each round extracts into a fresh folder; every file of both sides is then checked against
// what was put into the archive, and the folder removed and written back before the next round, so neither
// side finds the other's dirty pages on their way to the disk. The archive itself is read from the page
// cache, as it is by a user who unzips what was just downloaded.
#include "bench/support/Compare.h"
#include "bench/support/Timing.h"

#include "platform/archive/ZipExtractor.h"

#include <zip.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::secondsSince;

constexpr int kEntries = 5000;
constexpr int kFolders = 50;
constexpr std::uint64_t kTotalBytes = 1'000'000'000;
constexpr int kRounds = 3;
constexpr double kLimit = 0.5;

struct Expected {
    std::string name;
    std::uint64_t size;
    std::uint64_t hash;
};

std::uint64_t fnv1a(const char* data, std::size_t size, std::uint64_t hash = 1469598103934665603ULL) {
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ static_cast<unsigned char>(data[i])) * 1099511628211ULL;
    return hash;
}

// A small fast generator, so that the archive is the same in every run.
struct Random {
    std::uint64_t state;
    std::uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
};

void fillText(std::string& out, std::size_t size, Random& random) {
    static const char* const words[] = {"video", "catalogue", "download", "the", "of", "a", "folder", "rate",
                                        "player", "name", "file", "archive", "page", "tile", "feed", "view"};
    out.clear();
    while (out.size() < size) {
        out += words[random.next() % 16];
        out += random.next() % 12 == 0 ? '\n' : ' ';
    }
    out.resize(size);
}

void fillRandom(std::string& out, std::size_t size, Random& random) {
    out.resize(size);
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        std::uint64_t v = random.next();
        std::memcpy(&out[i], &v, 8);
    }
}

// Writes the archive and answers what each file must hold.
std::vector<Expected> writeArchive(const fs::path& path) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) {
        std::perror("zipOpen64");
        std::exit(1);
    }
    std::vector<Expected> expected;
    Random random{0x9e3779b97f4a7c15ULL};
    const std::uint64_t mean = kTotalBytes / kEntries;
    std::string data;
    for (int folder = 0; folder < kFolders; ++folder) {
        std::string name = "folder" + std::to_string(folder) + "/";
        zip_fileinfo info{};
        zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0);
        zipCloseFileInZip(zip);
    }
    for (int i = 0; i < kEntries; ++i) {
        // Sizes from a half to one and a half of the mean, alternating text and random bytes.
        const std::size_t size = std::size_t(mean / 2 + random.next() % mean);
        const bool text = i % 2 == 0;
        if (text) fillText(data, size, random);
        else fillRandom(data, size, random);
        std::string name = "folder" + std::to_string(i % kFolders) + "/entry" + std::to_string(i) + (text ? ".txt" : ".bin");
        zip_fileinfo info{};
        if (zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, text ? Z_DEFLATED : 0,
                                  text ? Z_BEST_SPEED : 0, 1) != ZIP_OK ||
            zipWriteInFileInZip(zip, data.data(), unsigned(data.size())) != ZIP_OK || zipCloseFileInZip(zip) != ZIP_OK) {
            std::fprintf(stderr, "writing entry %d failed\n", i);
            std::exit(1);
        }
        expected.push_back({name, data.size(), fnv1a(data.data(), data.size())});
    }
    zipClose(zip, nullptr);
    return expected;
}

// Every file holds exactly what the archive was given.
bool verify(const fs::path& folder, const std::vector<Expected>& expected) {
    std::vector<char> buffer(1 << 20);
    for (const Expected& e : expected) {
        std::ifstream in(folder / e.name, std::ios::binary);
        std::uint64_t hash = 1469598103934665603ULL, size = 0;
        while (in) {
            in.read(buffer.data(), std::streamsize(buffer.size()));
            const auto n = std::size_t(in.gcount());
            hash = fnv1a(buffer.data(), n, hash);
            size += n;
        }
        if (size != e.size || hash != e.hash) {
            std::fprintf(stderr, "%s: %s differs\n", folder.c_str(), e.name.c_str());
            return false;
        }
    }
    return true;
}

bool runPeer(const fs::path& archive, const fs::path& folder) {
    const std::string a = archive.string(), f = folder.string();
    const char* argv[] = {"bsdtar", "-xf", a.c_str(), "-C", f.c_str(), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "bsdtar", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return false;
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main() {
    const fs::path work = fs::temp_directory_path() / ("tovix-bench-unzip-" + std::to_string(::getpid()));
    fs::create_directories(work);
    const fs::path archive = work / "pack.zip";
    auto start = Clock::now();
    const std::vector<Expected> expected = writeArchive(archive);
    std::printf("unzip: an archive of %zu entries, %.0f MB inflated, %.0f MB on disk, written in %s\n",
                expected.size(), double(kTotalBytes) / 1e6, double(fs::file_size(archive)) / 1e6,
                bench::duration(secondsSince(start)).c_str());

    bool ok = true;
    int round = 0;
    auto extractRound = [&](const char* who, auto extract) {
        const fs::path folder = work / (std::string(who) + std::to_string(round++));
        fs::create_directories(folder);
        const auto began = Clock::now();
        const bool extracted = extract(folder);
        const double seconds = secondsSince(began);
        if (!extracted || !verify(folder, expected)) {
            std::fprintf(stderr, "%s did not extract the archive whole\n", who);
            ok = false;
        }
        fs::remove_all(folder);
        ::sync();
        return seconds;
    };
    start = Clock::now();
    bench::compare("unzip.1gb_5000", kLimit, kRounds,
                   {"ZipExtractor", [&] {
                        return extractRound("ours", [&](const fs::path& folder) {
                            return archive::ZipExtractor::unzipFileAtPath(archive, folder);
                        });
                    }},
                   {"bsdtar -xf", [&] {
                        return extractRound("bsdtar", [&](const fs::path& folder) { return runPeer(archive, folder); });
                    }});
    std::printf("unzip: %d rounds of both sides in %s\n", kRounds, bench::duration(secondsSince(start)).c_str());
    fs::remove_all(work);
    if (!ok) return 1;
    return bench::exitStatus();
}
