/*
 * Builds an ffmpeg command line from generated sources, runs it as a child process and waits for
 * it, so the clip is complete when make() returns.
 */
#include "tests/support/TestClip.h"

#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

bool TestClip::make(const std::filesystem::path& path, double seconds) {
    const std::string duration = std::to_string(seconds);
    const bool audioOnly = path.extension() == ".mp3";
    std::vector<std::string> args{"ffmpeg", "-nostdin", "-v", "error", "-y"};
    if (!audioOnly) args.insert(args.end(), {"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=10"});
    args.insert(args.end(), {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050", "-t", duration});
    if (!audioOnly) args.insert(args.end(), {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"});
    args.push_back(path.string());

    std::vector<char*> argv;
    // The pointers refer to the strings inside args, which must not change from here on; the null
    // pointer ends the list.
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    // Killed by a signal, a nonzero exit or no file all count as failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && std::filesystem::exists(path);
}
