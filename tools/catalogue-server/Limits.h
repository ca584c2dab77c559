#pragma once

#include "platform/server/Limits.h"

#include <chrono>
#include <cstddef>

// Every bound the demo catalogue server keeps, in one place; those of its connections are the
// server core's (platform/server/Limits.h).
namespace catalogue_server::limits {

inline constexpr std::size_t kConnections = server::limits::kConnections;       // open at once; the next is told 503
inline constexpr std::chrono::milliseconds kLongestDelay = server::limits::kLongestDelay;  // of a slowed feed answer
inline constexpr std::size_t kLargestPageSize = 1000;
inline constexpr std::size_t kDefaultPageSize = 35;
inline constexpr std::size_t kLoggedRequests = 10'000;  // the oldest entries go first

}  // namespace catalogue_server::limits
