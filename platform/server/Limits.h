#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

// Every bound the HTTP server core keeps, named in one place. A server takes them as a Limits value, so
// tests can shorten the times; a handler states its own body limit (Handler::bodyLimit).
namespace server {

namespace limits {

inline constexpr std::size_t kHeaderBytes = 8 * 1024;          // request line and header lines; 431 past it
inline constexpr std::chrono::seconds kHeaderTime{5};          // from a request's first byte to its header's end
inline constexpr std::chrono::seconds kIdleTime{30};           // for the next request, or the next body bytes
inline constexpr std::chrono::seconds kSendTime{30};           // for the client to take each block of an answer
inline constexpr std::chrono::seconds kLingerTime{2};          // reading what follows a last answer
inline constexpr std::size_t kConnections = 64;                // open at once; past it the longest waiting
                                                               // client makes room, or the newcomer gets 503
inline constexpr std::uint64_t kBodyBytes = 16 * 1024;         // a handler's request body, unless it says more
inline constexpr std::size_t kBodyPieceBytes = 32 * 1024;      // handed to a handler at a time
inline constexpr std::size_t kReadAheadBytes = 64 * 1024;      // read from a socket at a time
inline constexpr std::size_t kSendBlockBytes = 64 * 1024;      // of an answer's body, read and sent at a time
inline constexpr std::chrono::milliseconds kLongestDelay{60'000};  // of an answer a handler holds back
inline constexpr std::chrono::milliseconds kAcceptRetry{100};      // after a failed accept (out of descriptors)

}  // namespace limits

struct Limits {
    std::size_t headerBytes = limits::kHeaderBytes;
    std::chrono::milliseconds headerTime = limits::kHeaderTime;
    std::chrono::milliseconds idleTime = limits::kIdleTime;
    std::chrono::milliseconds sendTime = limits::kSendTime;
    std::chrono::milliseconds lingerTime = limits::kLingerTime;
    std::size_t connections = limits::kConnections;
};

}  // namespace server
