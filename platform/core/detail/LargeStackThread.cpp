/*
 * Starts one thread with a chosen stack size, lets it call the given function and joins it before
 * returning.
 */
#include "platform/core/detail/LargeStackThread.h"

#include <pthread.h>
#include <unistd.h>

namespace core::detail {

namespace {

void* runWork(void* work) {
    (*static_cast<const std::function<void()>*>(work))();
    // The pointer is to the caller's own function object, which stays alive because run() joins
    // the thread.
    return nullptr;
}

}  // namespace

bool LargeStackThread::run(std::size_t stackBytes, const std::function<void()>& work) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0) return false;
    // Rounded up to whole pages: with 4096-byte pages, 100000 becomes 25 * 4096 = 102400.
    bool sized = ::pthread_attr_setstacksize(&attributes, (stackBytes + page - 1) / page * page) == 0;
    pthread_t thread;
    bool started = sized && ::pthread_create(&thread, &attributes, runWork,
                                             const_cast<std::function<void()>*>(&work)) == 0;
    ::pthread_attr_destroy(&attributes);
    if (started) ::pthread_join(thread, nullptr);
    return started;
}

}  // namespace core::detail
