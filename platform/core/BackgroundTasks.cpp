/*
 * Hands out rising task ids and keeps each running task's expiration handler in one process-wide
 * map, which begin() fills, and end() and expireAll() empty.
 */
#include "platform/core/BackgroundTasks.h"

#include <map>
#include <utility>

namespace core {

namespace {

struct Tasks {
    BackgroundTasks::Id next = 1;
    std::map<BackgroundTasks::Id, std::function<void()>> running;  // in the order they began
};

Tasks& tasks() {
    static Tasks* const all = new Tasks;  // never destroyed: requests may end theirs at process exit
    return *all;
}

}  // namespace

BackgroundTasks::Id BackgroundTasks::begin(std::function<void()> expiration) {
    const Id id = tasks().next++;
    tasks().running.emplace(id, std::move(expiration));
    return id;
}

void BackgroundTasks::end(Id id) { tasks().running.erase(id); }

void BackgroundTasks::expireAll() {
    // The map is emptied before the first handler runs, so handlers may call begin() or end()
    // without disturbing this loop.
    auto expiring = std::exchange(tasks().running, {});
    for (auto& [id, handler] : expiring)
        if (handler) handler();
}

std::size_t BackgroundTasks::count() { return tasks().running.size(); }

void BackgroundTasks::resetForTesting() { tasks().running.clear(); }

}  // namespace core
