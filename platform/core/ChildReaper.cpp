#include <utility>  // before Asio with g++ 12 and C++20

#include "platform/core/ChildReaper.h"

#include "platform/core/RunLoop.h"

#include <boost/asio/posix/stream_descriptor.hpp>

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <thread>

namespace core {

namespace {

using Descriptor = boost::asio::posix::stream_descriptor;

// True once the child is gone: reaped now, or never ours to reap.
// Through syscall(): glibc 2.36's <sys/pidfd.h> declares pidfd_open without C linkage.
int openPidfd(pid_t child) { return static_cast<int>(::syscall(SYS_pidfd_open, child, 0)); }

bool reapIfEnded(pid_t child, int flags) {
    int status = 0;
    pid_t answer;
    while ((answer = ::waitpid(child, &status, flags)) < 0 && errno == EINTR) {
    }
    return answer != 0;
}

void watch(std::shared_ptr<Descriptor> descriptor, pid_t child) {
    Descriptor& d = *descriptor;
    d.async_wait(Descriptor::wait_read, [descriptor = std::move(descriptor), child](const boost::system::error_code& ec) {
        if (!reapIfEnded(child, WNOHANG) && !ec) watch(descriptor, child);
    });
}

}  // namespace

void ChildReaper::reap(pid_t child, RunLoop& loop) {
    if (const int fd = openPidfd(child); fd >= 0) {
        auto descriptor = std::make_shared<Descriptor>(loop.io());
        boost::system::error_code ec;
        descriptor->assign(fd, ec);
        if (!ec) {
            watch(std::move(descriptor), child);
            return;
        }
        ::close(fd);
    }
    std::thread([child] { reapIfEnded(child, 0); }).detach();
}

}  // namespace core
