#pragma once

#include <atomic>
#include <memory>
#include <mutex>

namespace core {

// Run-once creation of a process-wide single instance:
//     const std::shared_ptr<DlMan>& DlMan::sharedInstance() { return core::SharedInstance<DlMan>::get(); }
// The instance is made with `new T()` (T may keep its constructor private and befriend SharedInstance<T>)
// and is never released. A T with a member init() has it called next, under the same guard, once the
// instance is owned: set-up that needs shared_from_this() goes there. Neither T's constructor nor its
// init() may ask for its own instance: that call would wait forever.
template <typename T>
class SharedInstance {
public:
    // Creates the instance on the first call from any thread; concurrent first calls wait for that one.
    static const std::shared_ptr<T>& get() {
        if (std::shared_ptr<T>* made = instance_.load(std::memory_order_acquire)) return *made;
        std::lock_guard lock(mutex_);
        if (std::shared_ptr<T>* made = instance_.load(std::memory_order_relaxed)) return *made;
        auto* made = new std::shared_ptr<T>(new T());
        if constexpr (requires(T& t) { t.init(); }) (*made)->init();
        instance_.store(made, std::memory_order_release);
        return *made;
    }

    // Tests: lets the instance go, so that the next get() creates a fresh one. Nothing may call get()
    // meanwhile or still use a reference get() returned.
    static void resetForTesting() {
        std::lock_guard lock(mutex_);
        delete instance_.exchange(nullptr, std::memory_order_acq_rel);
    }

private:
    static inline std::mutex mutex_;
    // Boxed and never freed, so that nothing destroys the instance while the process exits.
    static inline std::atomic<std::shared_ptr<T>*> instance_{nullptr};
};

}  // namespace core
