#include <utility>  // before Asio with g++ 12 and C++20

#include "platform/core/Background.h"

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include <algorithm>
#include <thread>

namespace core {

namespace {

boost::asio::thread_pool& pool() {
    // Never destroyed (see the header): a worker may still run while the process's statics go.
    static boost::asio::thread_pool* const threads = new boost::asio::thread_pool(Background::threadCount());
    return *threads;
}

}  // namespace

unsigned Background::threadCount() {
    static const unsigned count = std::max(2u, std::thread::hardware_concurrency());
    return count;
}

void Background::run(std::function<void()> work) { boost::asio::post(pool(), std::move(work)); }

}  // namespace core
