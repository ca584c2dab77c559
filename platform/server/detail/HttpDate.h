#pragma once

#include <chrono>
#include <string>

namespace server::detail {

// The Date header's value: "Sun, 06 Nov 1994 08:49:37 GMT", in English whatever the locale.
class HttpDate {
public:
    static std::string format(std::chrono::system_clock::time_point time);
    // The calendar time, the one thing in the server that is not the run loop's: HTTP dates are wall time.
    static std::string now();
};

}  // namespace server::detail
