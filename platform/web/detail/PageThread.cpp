#include "platform/web/detail/PageThread.h"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace web::detail {

namespace {

struct Pool {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::function<void()>> jobs;
    int threads = 0;
    int idle = 0;
};

// Never destroyed: detached threads may still wait on it while the process ends.
Pool& pool() {
    static Pool* p = new Pool;
    return *p;
}

void* work(void*) {
    Pool& p = pool();
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(p.mutex);
            ++p.idle;
            p.ready.wait(lock, [&] { return !p.jobs.empty(); });
            --p.idle;
            job = std::move(p.jobs.front());
            p.jobs.pop_front();
        }
        job();
    }
    return nullptr;
}

bool startThread() {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, PageThread::kStackBytes);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const bool started = pthread_create(&thread, &attr, &work, nullptr) == 0;
    pthread_attr_destroy(&attr);
    return started;
}

}  // namespace

void PageThread::run(std::function<void()> job) {
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    p.jobs.push_back(std::move(job));
    // Queued jobs beyond the idle threads get threads of their own, up to the limit.
    if (static_cast<int>(p.jobs.size()) > p.idle && p.threads < kMaxThreads && startThread()) ++p.threads;
    p.ready.notify_one();
}

int PageThread::busyThreads() {
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    return p.threads - p.idle;
}

}  // namespace web::detail
