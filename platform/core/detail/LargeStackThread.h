#pragma once

#include <cstddef>
#include <functional>

namespace core::detail {

// Runs work that recurses deeper than a caller's stack may allow (a library walking a tree it was handed)
// on a thread of its own with at least `stackBytes` of stack, and waits for it. Only the pages the work
// touches are ever committed. False when no such thread could be made; the work has then not run.
// The work must not throw.
class LargeStackThread {
public:
    static bool run(std::size_t stackBytes, const std::function<void()>& work);
};

}  // namespace core::detail
