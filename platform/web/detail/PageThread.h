#pragma once

#include <cstddef>
#include <functional>

namespace web::detail {

// Where pages are parsed and laid out, off the main thread: threads with a stack deep enough for the
// parser's and the layout's recursion on any page the nesting limits let through. A job takes an idle
// thread, or a new one while there are fewer than kMaxThreads; threads stay for the next job, since a
// thread's first page pays for setting up its own fonts. A job that never ends (a page litehtml cannot
// finish laying out) keeps its thread and no other.
class PageThread {
public:
    static constexpr std::size_t kStackBytes = 64 * 1024 * 1024;
    static constexpr int kMaxThreads = 8;

    // Any thread. Jobs start in the order they came.
    static void run(std::function<void()> work);
};

}  // namespace web::detail
