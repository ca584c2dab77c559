#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace server {

// Holds answers back until it is opened, so that a test decides when (and in which order) answers
// arrive without sleeping. Thread-safe: a test opens it from its own thread while the server's
// connections wait on theirs.
class Gate {
public:
    // Lets every waiting answer go; answers that meet the gate later go at once.
    void open();
    bool isOpen() const;
    // Answers waiting now (a waiting answer whose client has left counts until the gate opens).
    std::size_t waiting() const;

    // Calls `go` once the gate is open: at once when it is, else from open(), on the opening thread.
    void whenOpen(std::function<void()> go);

private:
    mutable std::mutex mutex_;
    bool open_ = false;
    std::vector<std::function<void()>> waiting_;
};

}  // namespace server
