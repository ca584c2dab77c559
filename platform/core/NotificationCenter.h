#pragma once

#include "platform/core/Notification.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace core {

// Named notifications delivered synchronously, on the posting thread, to every matching observer in
// the order the observers were added.
//
// Threads: adding, removing and posting may happen on any thread at once. Delivery runs from a
// snapshot of the observers taken when the post starts, with no lock held while callbacks run.
//
// Re-entrancy (a callback may add, remove and post):
// - An observer added during a delivery does not receive that post; it receives later ones.
// - An observer removed during a delivery is not called afterwards, not even later in the same
//   delivery. This holds for the callback that is running removing itself and for an owner whose
//   destructor removes its observations.
// - A post made from inside a callback is delivered at once, nested, before the outer delivery goes on.
// - Removal also waits for calls of the removed observations that are running on other threads, so
//   once removeObserver returns none of them runs any more and the owner may be destroyed. Not waited
//   for: calls on the removing thread itself, and calls on threads that are blocked in a removal of
//   their own (observers removing each other from callbacks on two threads would otherwise wait
//   forever). Hence: do not remove observations while holding a lock that one of their callbacks
//   takes on another thread.
class NotificationCenter {
public:
    using Callback = std::function<void(const Notification&)>;

    // The process's default centre.
    static NotificationCenter& defaultCenter();

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // Calls `callback` for every post of `name` whose object is `object`; a null `object` matches
    // posts from every object. `owner` identifies the observation for removal; it is never dereferenced.
    void addObserver(const void* owner, std::string name, const void* object, Callback callback);
    void addObserver(const void* owner, std::string name, Callback callback) {
        addObserver(owner, std::move(name), nullptr, std::move(callback));
    }

    // Removes every observation of `owner`, or those of `owner` for `name`.
    void removeObserver(const void* owner);
    void removeObserver(const void* owner, std::string_view name);
    // Tests: removes every observation, so that no case's observers reach into the next case.
    void removeAllObservers();

    void post(const Notification& notification);
    void post(std::string name, const void* object = nullptr, std::any userInfo = {});

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace core
