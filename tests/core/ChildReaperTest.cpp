#include "platform/core/Background.h"
#include "platform/core/ChildReaper.h"
#include "platform/core/RunLoop.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

// A child that runs until its pipe is closed.
struct Child {
    pid_t pid = -1;
    int pipe = -1;  // the writing end

    static Child start() {
        int ends[2];
        if (::pipe(ends) != 0) return {};
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ends[1]);
            char c;
            while (::read(ends[0], &c, 1) < 0 && errno == EINTR) {
            }
            ::_exit(0);
        }
        ::close(ends[0]);
        return {pid, ends[1]};
    }
    void end() { ::close(pipe); }
    // A zombie still exists; only a reaped child is gone.
    bool gone() const { return ::kill(pid, 0) != 0 && errno == ESRCH; }
};

// More children than the background pool has threads, each running until told to end: none of them holds
// a thread meanwhile, and each is reaped once it ends.
TEST(ChildReaper, ReapsEveryChildWithoutHoldingAThread) {
    core::RunLoop& loop = core::RunLoop::main();
    std::vector<Child> children;
    for (unsigned i = 0; i <= core::Background::threadCount(); ++i) {
        children.push_back(Child::start());
        ASSERT_GT(children.back().pid, 0);
        core::ChildReaper::reap(children.back().pid, loop);
    }
    bool workRan = false;
    core::Background::run([] {}, [&] { workRan = true; });
    EXPECT_TRUE(loop.runUntil([&] { return workRan; }, 10)) << "the waits for the children starve the pool";
    for (Child& child : children) EXPECT_FALSE(child.gone());

    for (Child& child : children) child.end();
    EXPECT_TRUE(loop.runUntil([&] {
        for (const Child& child : children)
            if (!child.gone()) return false;
        return true;
    }, 10)) << "a child was left a zombie";
}

}  // namespace
