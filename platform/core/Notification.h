#pragma once

#include <any>
#include <string>

namespace core {

// One posting on a notification centre. `object` is the sender (compared by identity, never
// dereferenced by the centre); `userInfo` carries whatever the poster and its observers agree on.
struct Notification {
    std::string name;
    const void* object = nullptr;
    std::any userInfo;
};

}  // namespace core
