#pragma once

#include <cstddef>
#include <functional>

namespace web::detail {

// Where pages are parsed and laid out, off the main thread: threads with a stack deep enough for the
// parser's and the layout's recursion on any page the nesting limits let through. A job takes an idle
// thread, or a new one while there are fewer than kMaxThreads; threads stay for the next job, since a
// thread's first page pays for setting up its own fonts. Page jobs end within their PageBudget, so no page
// holds a thread for long, and a job whose load is given up ends at its next check.
class PageThread {
public:
    static constexpr std::size_t kStackBytes = 64 * 1024 * 1024;
    static constexpr int kMaxThreads = 8;

    // Any thread. Jobs start in the order they came.
    static void run(std::function<void()> work);
    // Any thread: how many threads run a job now.
    static int busyThreads();
};

}  // namespace web::detail
