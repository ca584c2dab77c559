#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace server {

// Holds answers back until it is opened, so that a test decides when (and in which order) answers
// arrive without sleeping. Thread-safe: a test opens it from its own thread while the server's
// connections wait on theirs.
class Gate {
public:
    using Ticket = std::uint64_t;

    // Lets every waiting answer go; answers that meet the gate later go at once.
    void open();
    bool isOpen() const;
    // Answers waiting now.
    std::size_t waiting() const;

    // Calls `go` once the gate is open: at once when it is, else from open(), on the opening thread
    // and under the gate's lock (so `go` must not call the gate), unless the ticket was withdrawn
    // first. The lock is what lets a waiter that ends withdraw safely from its own thread.
    Ticket whenOpen(std::function<void()> go);
    void withdraw(Ticket ticket);

private:
    mutable std::mutex mutex_;
    bool open_ = false;
    Ticket next_ = 1;
    std::map<Ticket, std::function<void()>> waiting_;
};

}  // namespace server
