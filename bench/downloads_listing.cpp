// The downloads screen's listing against a plain C++ listing of the same folders, in one run, the two taking
// turns.
//   listing_10k:  a tree of 10,000 files in 100 folders. A round lists the tree's top folder and then every
//                 one of its folders as a user entering them does: DlMan's reloadMyData (entries, sort, the
//                 table's reload and the layout of the rows in view) against opendir/readdir, one stat per
//                 entry and a case-insensitive sort of the same folders. Every round of ours starts cold in
//                 the process: no row image decoded and no text measured before. The file system's caches
//                 are the same for both sides (they take turns on the same tree).
//   scroll_10k:   one folder of 10,000 files scrolled from top to bottom a screen at a time, each step laid
//                 out and drawn; the slowest frame of a round against the 16 ms of a frame.

#include "bench/support/Compare.h"
#include "bench/support/TemporaryHome.h"
#include "bench/support/Timing.h"

#include "downloads/DlMan.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/ui/Font.h"
#include "platform/ui/HeadlessDisplay.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 11;
constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;
constexpr int kFlatFiles = 10000;
constexpr double kFrame = 0.016;

const char* const kExtensions[] = {"mp4", "MOV", "jpg", "txt", "3gp", "pdf", "zip", "mp3", "epub", "webm"};

// Names of mixed case and kind, so that the sort and the per-extension images have work to do.
std::string fileName(int folder, int file) {
    unsigned seed = unsigned(folder * 7919 + file * 104729);
    seed = seed * 1103515245u + 12345u;
    std::string name = (seed >> 20) % 2 ? "Clip " : "clip ";
    name += std::to_string((seed >> 8) % 100000) + "-" + std::to_string(file);
    return name + "." + kExtensions[(seed >> 4) % std::size(kExtensions)];
}

void makeFile(const fs::path& path, std::size_t bytes) {
    std::ofstream out(path, std::ios::binary);
    out << std::string(bytes, 'x');
}

// The tree below `root`, and the folders a round lists: the top one first.
std::vector<std::string> makeTree(const fs::path& root) {
    std::vector<std::string> folders{root.string()};
    for (int f = 0; f < kFolders; ++f) {
        const fs::path folder = root / ((f % 2 ? "Folder " : "folder ") + std::to_string(f));
        fs::create_directories(folder);
        for (int i = 0; i < kFilesPerFolder; ++i) makeFile(folder / fileName(f, i), std::size_t(i % 7));
        folders.push_back(folder.string());
    }
    return folders;
}

struct PlainEntry {
    std::string name;
    bool isDir;
    std::uint64_t size;
};

// The peer: what any C++ program would write to list a folder.
std::size_t plainListing(const std::string& folder) {
    std::vector<PlainEntry> entries;
    if (DIR* dir = ::opendir(folder.c_str())) {
        const int fd = ::dirfd(dir);
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.' && (!entry->d_name[1] || (entry->d_name[1] == '.' && !entry->d_name[2])))
                continue;
            struct stat st;
            if (::fstatat(fd, entry->d_name, &st, 0) != 0) continue;
            entries.push_back({entry->d_name, S_ISDIR(st.st_mode), std::uint64_t(st.st_size)});
        }
        ::closedir(dir);
    }
    std::sort(entries.begin(), entries.end(),
              [](const PlainEntry& a, const PlainEntry& b) { return ::strcasecmp(a.name.c_str(), b.name.c_str()) < 0; });
    return entries.size();
}

// Font::measure keeps what it measured: as many other texts as it keeps, and one more, leave none of the
// listing's in it.
void forgetMeasuredTexts() {
    static long forgotten = 0;
    const ui::Font font = ui::Font::systemFont(10);
    for (std::size_t i = 0; i <= ui::Font::kMeasurementsKept; ++i) font.measure("#" + std::to_string(++forgotten));
}

void startCold() {
    ui::Image::clearNamedCache();
    forgetMeasuredTexts();
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "downloads_listing: %s\n", what);
    std::exit(1);
}

}  // namespace

int main() {
    bench::TemporaryHome home;
    core::RunLoop::main().useManualClock();
    const std::vector<std::string> folders = makeTree(core::Sandbox::documents() / "tree");
    const fs::path flat = core::Sandbox::documents() / "flat";
    fs::create_directories(flat);
    for (int i = 0; i < kFlatFiles; ++i) makeFile(flat / fileName(kFolders, i), std::size_t(i % 5));

    DlMan& dlman = *DlMan::sharedInstance();
    auto window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 480));
    window->setRootViewController(std::make_shared<ui::NavigationController>(DlMan::sharedInstance()));
    window->makeKeyAndVisible();
    ui::View::flushPendingLayouts();
    ui::TableView& table = *dlman.tableView();

    std::size_t listedOurs = 0, listedPeer = 0;
    const bench::Side ours{"reloadMyData", [&] {
                               startCold();
                               listedOurs = 0;
                               return bench::secondsOf([&] {
                                   for (const std::string& folder : folders) {
                                       dlman.setSaveTo(folder);
                                       dlman.reloadMyData();
                                       ui::View::flushPendingLayouts();
                                       listedOurs += dlman.allFiles().size();
                                   }
                               });
                           }};
    const bench::Side peer{"readdir, stat and sort", [&] {
                               listedPeer = 0;
                               return bench::secondsOf([&] {
                                   for (const std::string& folder : folders) listedPeer += plainListing(folder);
                               });
                           }};
    bench::compare("downloads.listing_10k", 1.5, kRounds, ours, peer);
    // Ours adds the parent entry to every folder below the documents folder.
    if (listedOurs != listedPeer + folders.size() || listedPeer != std::size_t(kFolders + kFolders * kFilesPerFolder))
        fail("the two sides did not list the same tree");

    ui::HeadlessDisplay display(window, {320, 480}, 1);
    display.setDrawsStatusBar(true);  // frames as the user sees them
    dlman.setSaveTo(flat.string());
    dlman.reloadMyData();
    ui::View::flushPendingLayouts();
    if (table.numberOfRowsInSection(DlMan::kListingSection) != kFlatFiles + 1) fail("the flat folder is not listed whole");
    const bench::Side scroll{"slowest frame", [&] {
                                 startCold();
                                 table.setContentOffset({0, 0});
                                 ui::View::flushPendingLayouts();
                                 display.render();
                                 double slowest = 0;
                                 const float step = table.bounds().height();
                                 const float end = table.contentSize().height - step;
                                 for (float y = 0; y <= end; y += step) {
                                     slowest = std::max(slowest, bench::secondsOf([&] {
                                         table.setContentOffset({0, y});
                                         ui::View::flushPendingLayouts();
                                         display.render();
                                     }));
                                 }
                                 return slowest;
                             }};
    bench::compare("downloads.scroll_10k", 1.0, 3, scroll, bench::Budget{"a frame", kFrame});
    return bench::exitStatus();
}
