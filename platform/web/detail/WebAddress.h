#pragma once

#include <string>
#include <string_view>

namespace web::detail {

// Addresses as a page writes them and as the web view loads them. An address that cannot be made
// absolute is the empty text: the navigation still happens, with a request that has no address text.
class WebAddress {
public:
    // The absolute form of `text`, or "" when it is not an absolute address.
    static std::string normalize(std::string_view text);
    // `reference` resolved against the absolute address `base` as a browser does: surrounding spaces and
    // any tab or line break dropped, characters an address may not hold percent-encoded, dot segments
    // removed. "" resolves to `base` without its fragment. "" when either cannot be made an address.
    static std::string resolve(std::string_view base, std::string_view reference);

    // Lower-case scheme, or "" for an address without one.
    static std::string scheme(std::string_view url);
    // A script address: never loaded, since no script runs.
    static bool isScript(std::string_view reference);
    // What the view itself loads: http and https, and file addresses only where `allowFiles`.
    static bool isLoadable(std::string_view url, bool allowFiles);
    static std::string withoutFragment(std::string_view url);
    // The fragment, percent-decoded; "" when there is none.
    static std::string fragment(std::string_view url);
};

}  // namespace web::detail
