#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace catalogue_server {

struct Video;

// A video's media files "/media/<key>.<extension>": one of the demo clips made at build time, picked by the
// key, so lengths differ from video to video: an MP3 of a tone for "mp3", else an MP4 of a moving picture
// and the tone (players take it whatever the extension says). Read from disk for each answer; nothing is
// kept in memory.
class MediaFile {
public:
    // The clip a key's media file of that extension serves.
    static std::filesystem::path clipPath(std::string_view key, std::string_view extension = "mp4");
    // 0 when the clip is missing.
    static std::uint64_t length(std::string_view key, std::string_view extension = "mp4");
    // At most `count` bytes of a version of the file from `offset`, fewer when the clip is shorter or missing.
    // Version 1 is the clip itself; other versions differ from it in every byte (and are not playable).
    static std::string bytes(std::string_view key, std::uint64_t offset, std::uint64_t count, std::int64_t version = 1,
                             std::string_view extension = "mp4");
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
