/*
 * Runs submitted work on a fixed set of threads that wait on one condition variable; mutex_ guards
 * the queue and the stop flag.
 */
#include "platform/core/WorkerPool.h"

#include <algorithm>

namespace core {

WorkerPool::WorkerPool(unsigned threads) {
    threads_.reserve(std::max(threads, 1u));
    for (unsigned i = 0; i < std::max(threads, 1u); ++i) threads_.emplace_back([this] { runWorker(); });
}

WorkerPool::~WorkerPool() {
    // Declared outside the lock, so dropped work is destroyed after the threads have joined and
    // with the mutex free.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        dropped.swap(queue_);
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void WorkerPool::submit(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        queue_.push_back(std::move(work));
    }
    wake_.notify_one();
}

void WorkerPool::runWorker() {
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        // Run without the lock, so work may itself call submit().
        work();
    }
}

}  // namespace core
