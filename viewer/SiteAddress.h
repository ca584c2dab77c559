#pragma once

#include <string>
#include <string_view>

// The page address a viewer is made with, as the catalogue writes it: a missing scheme, and "/" and "?"
// spelt as the words "OkuTest" and "Question".
struct SiteAddress {
    static constexpr const char* kPrefix = "http://";

    // Prefixes "http://" when the text contains neither "http:" nor "https:" (case-sensitive, anywhere),
    // then replaces every "OkuTest" by "/" and after that every "Question" by "?", case-sensitively.
    static std::string fixUp(std::string_view address);
};
