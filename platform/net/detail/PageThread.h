#pragma once

#include <cstddef>
#include <functional>

namespace net::detail {

// Where a page is parsed and laid out: a thread of its own per job, with a stack deep enough for the
// parser and layout's recursion on any page the nesting limit lets through.
class PageThread {
public:
    static constexpr std::size_t kStackBytes = 64 * 1024 * 1024;

    static void run(std::function<void()> work);
};

}  // namespace net::detail
