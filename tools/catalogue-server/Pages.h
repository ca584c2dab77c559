#pragma once

#include <string>
#include <string_view>

namespace catalogue_server {

struct Video;

// The HTML pages of the catalogue. `base` is the server's own "http://host:port".
class Pages {
public:
    static constexpr std::string_view kOutsidePage = "http://www.example.com/";

    // The title, the thumbnail, links to its media files (direct and through a redirect), a link to
    // `next`'s page (relative, so the viewer resolves it) and one to a page elsewhere.
    static std::string video(const Video& video, const Video& next, std::string_view base);
    static std::string help();   // "/Tovix.php"
    static std::string terms();  // "/termsm.php"
    static std::string ad(std::string_view kind);  // "/ads/WxH.html"
};

}  // namespace catalogue_server
