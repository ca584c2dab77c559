// The tovix executable started as a user starts it, on hostile homes and user defaults files.

#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

// POSIX leaves the declaration of environ to the program; run() walks it to build the child's
// environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kBoundMs = 30'000;  // generous: the sanitizer build is slow

struct Outcome {
    int status = -1;  // the exit status; -1 when it did not exit by itself (a signal, or still running)
    std::string out;
    std::string err;
};

// A file that is missing or cannot be opened reads as an empty string, so a caller that must tell
// the two apart has to compare with contents that are not empty.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TovixExecutableTest : public ::testing::Test {
protected:
    // Makes the home as well, being a parent of the preferences folder; an ofstream creates a file
    // but no folders.
    void SetUp() override { fs::create_directories(defaultsFile_.parent_path()); }

    // Runs tovix with the arguments and the test's environment, less the variables named, and waits
    // for it to end (killing it past the bound).
    Outcome run(std::vector<std::string> args, const std::vector<std::string>& unset = {}) {
        const std::string path = std::string(TOVIX_BINARY_DIR) + "/tovix";
        // By convention argv[0] is the program itself. `args` is taken by value because this
        // insertion changes it.
        args.insert(args.begin(), path);
        std::vector<char*> argv;
        // The pointers lead into the strings of `args`, which must not grow or move from here
        // until the spawn.
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<char*> env;
        for (char** e = environ; *e; ++e) {
            const std::string_view entry = *e;
            bool dropped = false;
            // The "=" makes the whole name match: dropping HOME removes "HOME=/x" but keeps
            // "HOMEPAGE=/x".
            for (const std::string& name : unset) dropped = dropped || entry.starts_with(name + "=");
            if (!dropped) env.push_back(*e);
        }
        env.push_back(nullptr);

        // Files take the output instead of pipes: a full pipe would block the child while this
        // process waits for it to end.
        const fs::path out = folder_ / "stdout", err = folder_ / "stderr";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        // O_TRUNC matters when a test runs tovix several times, as a shorter output would
        // otherwise keep the tail of the last one.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        // posix_spawn returns the error number itself, and `pid` means something only when that is
        // 0.
        const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), env.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0);
        if (spawned != 0) return {};

        // A pidfd turns readable when its process ends, which lets poll wait with a time limit;
        // waitpid has none.
        const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        pollfd ended{pidfd, POLLIN, 0};
        // poll answers 1 for an ended child and 0 at the time limit. Having no pidfd also counts
        // as not ended, so the child is killed and not waited for without a bound.
        const bool exitedInTime = pidfd >= 0 && ::poll(&ended, 1, kBoundMs) == 1;
        if (!exitedInTime) ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (pidfd >= 0) ::close(pidfd);
        EXPECT_TRUE(exitedInTime) << "still running after " << kBoundMs << " ms";
        // The files are read after waitpid, when the child has written all it will. Death by a
        // signal gives -1.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readAll(out), readAll(err)};
    }

    // The order of these members counts: each path is built from the member above it.
    TemporaryFolder folder_{"tovix-executable"};
    const fs::path home_ = folder_ / "home";
    const fs::path defaultsFile_ = home_ / "Library/Preferences/tovix.plist";
};

// The comment opens inside the XML declaration and no "-->" ever closes it. A depth of 2 puts
// "<array><array></array></array>" after the key; 100000 gives about 1.5 MB of nested tags.
std::string deepBehindAComment(std::size_t depth) {
    std::string s = "<?xml version=\"1.0\" <!-- ?><plist version=\"1.0\"><dict><key>k</key>";
    for (std::size_t i = 0; i < depth; ++i) s += "<array>";
    for (std::size_t i = 0; i < depth; ++i) s += "</array>";
    return s + "</dict></plist>";
}

}  // namespace

TEST_F(TovixExecutableTest, AnUnusableHomeEndsWithAMessageAndAStatus) {
    // A plain file where a folder would have to be, so making anything below it fails with "Not a
    // directory".
    std::ofstream(folder_ / "a-file") << "in the way";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> unset;
        int status;
        std::string message;
    };
    // A bad --home value ends with status 2, an environment without a home with status 1.
    const Case cases[] = {
        {"an empty --home", {"--home", "", "defaults", "read"}, {}, 2,
         "tovix: --home: the home folder's name is empty\n"},
        {"an empty --home, starting the program", {"--home", ""}, {}, 2,
         "tovix: --home: the home folder's name is empty\n"},
        {"a --home below a file", {"--home", (folder_ / "a-file/home").string(), "defaults", "read"}, {}, 2,
         "tovix: --home: cannot make the folder " + (folder_ / "a-file/home/Documents").string() +
             ": Not a directory\n"},
        // No shared folder such as /tmp/tovix in its place: another user could have made it first.
        {"no home in the environment", {"defaults", "read"}, {"HOME", "TOVIX_HOME", "XDG_DATA_HOME"}, 1,
         "tovix: no home folder: none of TOVIX_HOME, XDG_DATA_HOME and HOME is set; set one, or give --home DIR\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = run(c.args, c.unset);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.err, c.message);
        EXPECT_EQ(o.out, "");
    }
}

// A defaults file that once crashed every start is set aside, and the commands work on fresh defaults.
TEST_F(TovixExecutableTest, TheDefaultsCommandsSurviveAHostileDefaultsFile) {
    const std::string hostile = deepBehindAComment(100000);
    const std::string home = home_.string();
    struct Case { const char* name; std::vector<std::string> args; int status; std::string out; std::string err; };
    // "write" has to come last: each pass puts the hostile file back first, and the read after the
    // loop needs the value this case leaves behind.
    const Case cases[] = {
        {"read", {"--home", home, "defaults", "read", "k"}, 1, "", "tovix: the default 'k' does not exist\n"},
        {"write a control character", {"--home", home, "defaults", "write", "k", "bell \x07"}, 1, "",
         "tovix: could not write the default 'k': a text holding the character U+0007 cannot be stored in an XML "
         "property list\n"},
        {"write", {"--home", home, "defaults", "write", "k", "v"}, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        { std::ofstream(defaultsFile_, std::ios::binary) << hostile; }
        const Outcome o = run(c.args);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.out, c.out);
        EXPECT_EQ(o.err, c.err);
        const fs::path aside = defaultsFile_.string() + ".unusable-1";
        EXPECT_EQ(readAll(aside), hostile);
        // Removed so that the next case's copy can take the name ending in "-1" again.
        fs::remove(aside);
    }
    // A new process reads the value, so it must have come from the disk.
    const Outcome read = run({"--home", home, "defaults", "read", "k"});
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, "v\n");
}
