#pragma once

#include <chrono>
#include <cstddef>

// Every bound the demo catalogue server keeps, in one place.
namespace catalogue_server::limits {

inline constexpr std::size_t kHeaderBytes = 8 * 1024;             // request line and headers together
inline constexpr std::size_t kBodyBytes = 16 * 1024;              // nothing it serves takes a body
inline constexpr std::size_t kReadBufferBytes = kHeaderBytes + kBodyBytes + 8 * 1024;
inline constexpr std::chrono::seconds kRequestTimeout{30};        // to receive a request, or to send an answer
inline constexpr std::chrono::seconds kLingerTime{2};            // reading what follows a last answer
inline constexpr std::size_t kConnections = 64;                   // open at once; the next is told 503
inline constexpr std::chrono::milliseconds kLongestDelay{60'000}; // of a slowed feed answer
inline constexpr std::size_t kLargestPageSize = 1000;
inline constexpr std::size_t kDefaultPageSize = 35;
inline constexpr std::size_t kLoggedRequests = 10'000;            // the oldest entries go first

}  // namespace catalogue_server::limits
