/*
 * Limits the processor time of a job on its own thread. A Scope sets the deadline, and check(),
 * called from inside the work, throws Exceeded once the time is spent or the job is cancelled.
 * Scopes do not nest: the end of an inner one switches the checks off for the outer one too.
 */
#include "platform/web/detail/PageBudget.h"

#include <time.h>

#include <cstdio>

namespace web::detail {

namespace {

// Reading the clock costs more than a selector test: it is read once every so many checks.
constexpr unsigned kChecksPerClockRead = 1024;

std::atomic<double> budgetSeconds{PageBudget::kCpuSeconds};

struct Job {
    std::shared_ptr<const std::atomic<bool>> cancelled;
    double deadline = 0;  // thread CPU seconds
    unsigned checks = 0;
    bool active = false;
};

thread_local Job job;

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

PageBudget::Scope::Scope(std::shared_ptr<const std::atomic<bool>> cancelled) {
    job.cancelled = std::move(cancelled);
    // The limit is read here, so setCpuSeconds() moves the deadline of later scopes only. Time
    // spent waiting does not count.
    job.deadline = threadCpuSeconds() + budgetSeconds.load();
    job.checks = 0;
    job.active = true;
}

PageBudget::Scope::~Scope() {
    job.active = false;
    job.cancelled.reset();
}

void PageBudget::check() {
    if (!job.active) return;
    if (job.cancelled && job.cancelled->load(std::memory_order_relaxed)) throw Exceeded{"The load was given up", true};
    // Cancelling is noticed at the next check, an overrun only at every 1024th.
    if (++job.checks % kChecksPerClockRead != 0) return;
    if (threadCpuSeconds() > job.deadline) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", budgetSeconds.load());
        throw Exceeded{std::string("The page takes more than ") + seconds + " seconds to lay out", false};
    }
}

void PageBudget::setCpuSeconds(double seconds) { budgetSeconds = seconds; }

double PageBudget::cpuSeconds() { return budgetSeconds; }

}  // namespace web::detail
