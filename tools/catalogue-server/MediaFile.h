#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace catalogue_server {

struct Video;

// A video's media files "/media/<key>.<extension>": bytes made from the key on demand (nothing
// playable, and nothing kept in memory), of a length that differs from video to video.
class MediaFile {
public:
    static constexpr std::uint64_t kShortest = 192 * 1024;
    static constexpr std::uint64_t kLengthSpread = 1024 * 1024;

    static std::uint64_t length(std::string_view key);
    // The bytes of a version of the file: versions differ everywhere.
    static std::string bytes(std::string_view key, std::uint64_t offset, std::uint64_t count, std::int64_t version = 1);
    // The validators of a version, for If-Range: a strong ETag and a Last-Modified date.
    static std::string etag(std::string_view key, std::int64_t version);
    static std::string lastModified(std::int64_t version);
    // The extensions served are among those the program's web viewer takes for media.
    static std::optional<std::string_view> contentType(std::string_view extension);
    // The file name the answer suggests: the title in plain letters and digits, else the key.
    static std::string suggestedName(const Video& video, std::string_view extension);
    // The Content-Disposition: the plain name as filename, and for a title beyond ASCII also the title itself
    // as filename* (RFC 5987, UTF-8), which clients that read it prefer.
    static std::string contentDisposition(const Video& video, std::string_view extension);
};

}  // namespace catalogue_server
