/*
 * Runs a job on a new detached thread with a stack of kStackBytes, 64 MB, and returns without
 * waiting, so the job itself must tell others when it is done.
 */
#include "platform/net/detail/PageThread.h"

#include <pthread.h>

#include <memory>
#include <stdexcept>

namespace net::detail {

namespace {

void* start(void* arg) {
    std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(arg));
    (*work)();
    return nullptr;
}

}  // namespace

void PageThread::run(std::function<void()> work) {
    // The job lives on the heap because this call may return before the thread reads it. If
    // pthread_create fails, the unique_ptr frees it during the throw.
    auto job = std::make_unique<std::function<void()>>(std::move(work));
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kStackBytes);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int rc = pthread_create(&thread, &attr, &start, job.get());
    pthread_attr_destroy(&attr);
    if (rc != 0) throw std::runtime_error("A page thread could not be started");
    job.release();  // the thread owns it now
}

}  // namespace net::detail
