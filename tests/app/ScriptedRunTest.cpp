// The tovix executable in a scripted run against the demo catalogue server, as a person would try it.
#include "tools/catalogue-server/CatalogueServer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The status is also empty when the pipe or the spawn failed, or when a signal ended the program.
// An empty optional equals no number, so comparing it with an expected status fails in all these
// cases.
struct Outcome {
    std::optional<int> status;  // none when it had to be killed
    std::string errors;         // what it wrote on stderr
};

// Runs the program with `args`, its stderr read meanwhile, and kills it past `boundMs`.
Outcome runTovix(std::vector<std::string> args, int boundMs) {
    Outcome outcome;
    int err[2];
    // Close-on-exec keeps both ends out of the program. The copy made by adddup2 does not inherit
    // the flag, so it stays open there as stderr.
    if (pipe2(err, O_CLOEXEC) != 0) return outcome;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    const std::string path = std::string(TOVIX_BINARY_DIR) + "/tovix";
    args.insert(args.begin(), path);
    std::vector<char*> argv;
    // The pointers are taken after the path went in, because that insertion may move the strings.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Our copy of the write end must go, or reading would never reach the end of the file after
    // the program has exited.
    close(err[1]);
    if (spawned != 0) {
        close(err[0]);
        return outcome;
    }
    // A pidfd becomes readable when its process ends, so a single poll can wait for output and for
    // the exit together.
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    bool ended = false, open = true;
    // Each turn counts as 100 ms, the longest its poll waits, so a bound of 60'000 allows at most
    // 600 turns.
    for (int waited = 0; !ended && waited < boundMs; waited += 100) {
        // poll skips a negative descriptor. Without the -1, a closed stderr would report a hang-up
        // on every turn and the loop would spin.
        pollfd entries[2] = {{pidfd, POLLIN, 0}, {open ? err[0] : -1, POLLIN, 0}};
        if (poll(entries, 2, 100) < 0) break;
        // Read while the program runs, because a full pipe would block its next write and it might
        // never exit.
        if (entries[1].revents) {
            char buffer[4096];
            const ssize_t n = read(err[0], buffer, sizeof buffer);
            if (n > 0) outcome.errors.append(buffer, std::size_t(n));
            if (n <= 0) open = false;
        }
        ended = entries[0].revents != 0;
    }
    // Killing comes before waitpid, which would otherwise wait without limit. The process is
    // reaped on both routes.
    if (!ended) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // Takes what was still in the pipe when the loop ended, and stops at end of file or on an
    // error.
    for (char buffer[4096]; open;) {
        const ssize_t n = read(err[0], buffer, sizeof buffer);
        if (n > 0) outcome.errors.append(buffer, std::size_t(n));
        open = n > 0;
    }
    close(err[0]);
    close(pidfd);
    if (ended && WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
    return outcome;
}

// A missing file gives an empty string, so a search in it finds nothing and the check fails with a
// message instead of an exception.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ScriptedRun : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tovix-scripted-XXXXXX").string();
        // mkdtemp replaces the X's in the string itself, so dir can be set only afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        fs::create_directories(home());
        server.start(0);
    }
    void TearDown() override {
        server.stop();
        fs::remove_all(dir);
    }

    fs::path home() const { return dir / "home"; }
    fs::path write(const std::string& name, const std::string& text) const {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the program is given the path.
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }
    Outcome run(const fs::path& script) { return run(script, server.baseUrl()); }
    // Only the catalogue's address varies; the configuration always comes from the running server.
    Outcome run(const fs::path& script, const std::string& catalogue) {
        return runTovix({"--headless", "--home", home().string(), "--catalogue", catalogue, "--config",
                         server.baseUrl(), "--script", script.string()},
                        60'000);
    }

    fs::path dir;
    catalogue_server::CatalogueServer server;
};

}  // namespace

TEST_F(ScriptedRun, ATapOnAThumbnailShowsTheVideosPage) {
    // A user who accepted the terms before.
    const Outcome accepted =
        runTovix({"--home", home().string(), "defaults", "write", "accepted_permissions", "YES"}, 10'000);
    ASSERT_EQ(accepted.status, 0) << accepted.errors;
    // The first tile's thumbnail, under the status and navigation bars, once the feed is in.
    const fs::path shot = dir / "page.png", tree = dir / "page.txt";
    // The steps at 6 count on running in the order written, with quit after both files are made.
    const fs::path script = write("road.script", "at 2.5 tap 82 136\n"
                                                 "at 6 screenshot " + shot.string() + "\n"
                                                 "at 6 dump " + tree.string() + "\n"
                                                 "at 6 quit\n");
    const Outcome outcome = run(script);
    ASSERT_EQ(outcome.status, 0) << outcome.errors;

    const std::string dump = readFile(tree);
    const std::string page = server.baseUrl() + "/scripts/viewVid.php?q=1001";
    // The demo server's banner has loaded: the navigation bar has slid away and the page fills the screen.
    EXPECT_NE(dump.find("WebView frame=(0 20 320 460) url=\"" + page + "\" title=\"Welcome to Tovix - Tovix\""),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("AdView frame=(0 20 320 50) ads=1"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("JXCollectionView"), std::string::npos) << "the feed has gone under the page";
    const std::vector<std::string> asked = server.requestLog().targets();
    EXPECT_NE(std::find(asked.begin(), asked.end(), "/scripts/viewVid.php?q=1001"), asked.end());
    // A PNG of the phone's screen.
    const std::string png = readFile(shot);
    // Makes sure the substr calls below stay within the data.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // In a PNG the width and height follow 8 signature bytes, a 4-byte length and the 4-byte chunk
    // name, so they start at 16, high byte first: 0x0140 is 320 and 0x01e0 is 480. The explicit
    // length of 8 is needed because the literal holds zero bytes.
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x01\x40\0\0\x01\xe0", 8)) << "320 by 480 pixels";
}

TEST_F(ScriptedRun, ABadScriptIsRefusedBeforeAnythingRuns) {
    const fs::path script = write("bad.script", "# fine so far\nat 1 tap 82 136\nat 2 swipe 1 2\nat 3 quit\n");
    const Outcome outcome = run(script);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.errors, "tovix: " + script.string() + ": line 3: unknown action 'swipe' " +
                                  "(tap, drag, pinch, type, key, screenshot, dump or quit)\n");
    EXPECT_TRUE(fs::is_empty(home())) << "nothing was written";
    EXPECT_EQ(server.requestLog().size(), 0u) << "nothing was asked";
}

TEST_F(ScriptedRun, ANewUserSeesTheTermsUntilAcceptingThemAndExitEndsTheProgram) {
    enum class Page { Served, Refused };
    struct Case {
        const char* what;
        Page page;
        const char* tap;  // the control's middle, above the tab bar's place
        bool nextRunShowsTerms;
    };
    // Both controls are tried with and without the page, since accepting or leaving must not
    // depend on its loading. The taps at 80 and 240 are the middles of the left and right halves
    // of the 320-point width.
    const Case cases[] = {
        {"accept", Page::Served, "240 458", false},
        {"exit", Page::Served, "80 458", true},
        {"accept with no page", Page::Refused, "240 458", false},
        {"exit with no page", Page::Refused, "80 458", true},
    };
    const std::string termsScreen = "text=\"Accept\"";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An acceptance saved by the row before would keep the terms from showing.
        fs::remove_all(home());
        fs::create_directories(home());
        std::string catalogue = server.baseUrl();
        if (c.page == Page::Refused) {
            catalogue_server::CatalogueServer closed;
            closed.start(0);
            catalogue = closed.baseUrl();
            closed.stop();  // nothing listens on that port now
        }
        const std::string page = "url=\"" + catalogue + "/termsm.php\"";
        const fs::path first = dir / "first.txt", after = dir / "after.txt", next = dir / "next.txt";
        // The first row leaves this file behind, and the exit rows take its absence as proof that
        // the program ended before the step at 3.
        fs::remove(after);
        const fs::path script = write("terms.script", "at 2 dump " + first.string() + "\n"
                                                      "at 2 tap " + c.tap + "\n"
                                                      "at 3 dump " + after.string() + "\n"
                                                      "at 3 quit\n");
        const Outcome outcome = run(script, catalogue);
        ASSERT_EQ(outcome.status, 0) << outcome.errors;
        const std::string shown = readFile(first);
        EXPECT_NE(shown.find(termsScreen), std::string::npos) << shown;
        // The address must be in the dump exactly when the page was served, while the check above
        // wants the Accept control in either case.
        EXPECT_EQ(shown.find(page) != std::string::npos, c.page == Page::Served) << shown;
        if (c.nextRunShowsTerms) {
            EXPECT_FALSE(fs::exists(after)) << "exit ends the program at once";
        } else {
            const std::string dump = readFile(after);
            EXPECT_EQ(dump.find(termsScreen), std::string::npos) << dump;
            EXPECT_NE(dump.find("JXCollectionView"), std::string::npos) << "the feed is back";
        }

        // Uses the same home but the running server, so what differs between rows here is what the
        // first run stored.
        ASSERT_EQ(run(write("next.script", "at 2 dump " + next.string() + "\nat 2 quit\n")).status, 0);
        EXPECT_EQ(readFile(next).find(termsScreen) != std::string::npos, c.nextRunShowsTerms) << readFile(next);
    }
}

TEST_F(ScriptedRun, TheDownloadsTabListsTheDocumentsFolderAndEntersAFolder) {
    const Outcome accepted =
        runTovix({"--home", home().string(), "defaults", "write", "accepted_permissions", "YES"}, 10'000);
    ASSERT_EQ(accepted.status, 0) << accepted.errors;
    // Files dropped into the documents folder; the older location holds one more, moved in at launch.
    const fs::path documents = home() / "Documents";
    fs::create_directories(documents / "Clips");
    fs::create_directories(home() / "Library" / "Caches" / "Documents");
    std::ofstream(documents / "archive.zip") << "zip";
    // 1572864 bytes are 1.5 times 1024 times 1024, which the list shows as 1.50 Mb.
    std::ofstream(documents / "clip.3gp") << std::string(1572864, 'x');
    std::ofstream(documents / "Clips" / "beach.mp4") << "mp4";
    std::ofstream(home() / "Library" / "Caches" / "Documents" / "old.mp3") << "mp3";

    // The fourth tab, then its third row (archive.zip, clip.3gp, Clips, old.mp3).
    const fs::path top = dir / "top.txt", inside = dir / "inside.txt";
    // Four tabs share 320 points, 80 each, so 280 is the middle of the fourth. The tap at 218
    // needs an order that ignores case: with capitals first, Clips would be the first row, not the
    // third.
    const fs::path script = write("downloads.script", "at 1.5 tap 280 440\n"
                                                      "at 2.5 dump " + top.string() + "\n"
                                                      "at 3 tap 120 218\n"
                                                      "at 4 dump " + inside.string() + "\n"
                                                      "at 4 quit\n");
    const Outcome outcome = run(script);
    ASSERT_EQ(outcome.status, 0) << outcome.errors;

    const std::string listed = readFile(top);
    for (const char* text : {"text=\"~/Documents\"", "text=\"clip.3gp\"", "text=\"1.50 Mb\"", "text=\"old.mp3\"",
                             "tag=77777", "text=\"    DL\""})
        EXPECT_NE(listed.find(text), std::string::npos) << text << " in\n" << listed;
    const std::string entered = readFile(inside);
    for (const char* text : {"text=\"~/Clips\"", "text=\"..\"", "text=\"beach.mp4\""})
        EXPECT_NE(entered.find(text), std::string::npos) << text << " in\n" << entered;
    // The older folder itself must be gone, not just emptied of old.mp3.
    EXPECT_FALSE(fs::exists(home() / "Library" / "Caches" / "Documents"));
}
