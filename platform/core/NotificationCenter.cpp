#include "platform/core/NotificationCenter.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace core {

namespace {

struct Observation {
    const void* owner;
    std::string name;
    const void* object;
    NotificationCenter::Callback callback;
    // Guarded by the centre's mutex.
    bool removed = false;
    std::vector<std::thread::id> callers;  // threads inside this observation's callback right now
};

}  // namespace

struct NotificationCenter::Impl {
    std::mutex mutex;
    std::condition_variable callEnded;
    std::vector<std::thread::id> waiting;  // threads blocked in a removal
    std::vector<std::shared_ptr<Observation>> observations;  // in the order they were added

    template <typename Match>
    void remove(Match match) {
        std::unique_lock lock(mutex);
        std::vector<std::shared_ptr<Observation>> removed;
        std::erase_if(observations, [&](const std::shared_ptr<Observation>& o) {
            if (!match(*o)) return false;
            o->removed = true;
            removed.push_back(o);
            return true;
        });
        // A call already under way on another thread may still be using the owner: let it end first.
        // Calls on this thread, and on threads that are themselves waiting in a removal (two observers
        // removing each other from their callbacks at once), are not waited for, or neither would end.
        const auto self = std::this_thread::get_id();
        auto mustWait = [&] {
            for (const auto& o : removed)
                for (std::thread::id t : o->callers)
                    if (t != self && std::find(waiting.begin(), waiting.end(), t) == waiting.end()) return true;
            return false;
        };
        if (!mustWait()) return;
        waiting.push_back(self);
        callEnded.notify_all();  // a remover waiting for this thread need not wait any longer
        callEnded.wait(lock, [&] { return !mustWait(); });
        waiting.erase(std::find(waiting.begin(), waiting.end(), self));
    }
};

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::NotificationCenter() : impl_(std::make_unique<Impl>()) {}
NotificationCenter::~NotificationCenter() = default;

void NotificationCenter::addObserver(const void* owner, std::string name, const void* object, Callback callback) {
    auto observation = std::make_shared<Observation>(Observation{owner, std::move(name), object, std::move(callback), false, {}});
    std::lock_guard lock(impl_->mutex);
    impl_->observations.push_back(std::move(observation));
}

void NotificationCenter::removeObserver(const void* owner) {
    impl_->remove([&](const Observation& o) { return o.owner == owner; });
}

void NotificationCenter::removeObserver(const void* owner, std::string_view name) {
    impl_->remove([&](const Observation& o) { return o.owner == owner && o.name == name; });
}

void NotificationCenter::removeAllObservers() {
    impl_->remove([](const Observation&) { return true; });
}

void NotificationCenter::post(const Notification& notification) {
    std::vector<std::shared_ptr<Observation>> snapshot;
    {
        std::lock_guard lock(impl_->mutex);
        for (const auto& o : impl_->observations)
            if (o->name == notification.name && (!o->object || o->object == notification.object))
                snapshot.push_back(o);
    }
    const auto self = std::this_thread::get_id();
    for (const auto& o : snapshot) {
        {
            std::lock_guard lock(impl_->mutex);
            if (o->removed) continue;
            o->callers.push_back(self);
        }
        struct CallEnd {
            Impl& impl;
            Observation& o;
            std::thread::id self;
            ~CallEnd() {
                std::lock_guard lock(impl.mutex);
                o.callers.erase(std::find(o.callers.begin(), o.callers.end(), self));
                if (!impl.waiting.empty()) impl.callEnded.notify_all();
            }
        } callEnd{*impl_, *o, self};
        // The snapshot keeps the callback alive even when it removes its own observation.
        o->callback(notification);
    }
}

void NotificationCenter::post(std::string name, const void* object, std::any userInfo) {
    post(Notification{std::move(name), object, std::move(userInfo)});
}

}  // namespace core
