#include "platform/core/Background.h"

#include <thread>

namespace core {

void Background::run(std::function<void()> work) { std::thread(std::move(work)).detach(); }

}  // namespace core
