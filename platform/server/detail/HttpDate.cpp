/*
 * Turns a time point into the text of an HTTP date, in UTC and with fixed English names.
 */
#include "platform/server/detail/HttpDate.h"

#include <cstdio>
#include <ctime>

namespace server::detail {

std::string HttpDate::format(std::chrono::system_clock::time_point time) {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
    // gmtime_r fills the caller's own struct, so threads share no buffer. It counts years from
    // 1900 and months from 0, so 94 and 10 print as 1994 and Nov.
    gmtime_r(&seconds, &utc);
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[utc.tm_wday % 7], utc.tm_mday,
                  kMonths[utc.tm_mon % 12], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

std::string HttpDate::now() { return format(std::chrono::system_clock::now()); }

}  // namespace server::detail
