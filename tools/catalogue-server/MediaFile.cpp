#include "tools/catalogue-server/MediaFile.h"

#include "tools/catalogue-server/Random.h"
#include "tools/catalogue-server/Video.h"

#include <array>
#include <utility>

namespace catalogue_server {

namespace {

constexpr std::size_t kLongestNameStem = 48;

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kContentTypes{{
    {"mp4", "video/mp4"},
    {"mov", "video/quicktime"},
    {"m4v", "video/x-m4v"},
    {"mp3", "audio/mpeg"},
}};

}  // namespace

std::uint64_t MediaFile::length(std::string_view key) { return kShortest + Random::hash(key) % kLengthSpread; }

std::string MediaFile::bytes(std::string_view key, std::uint64_t offset, std::uint64_t count) {
    const std::uint64_t seed = Random::hash(key);
    std::string out;
    out.reserve(count);
    for (std::uint64_t position = offset; position < offset + count; ++position) {
        std::uint64_t word = Random::mix(seed ^ (position >> 3));
        out += static_cast<char>(word >> ((position & 7) * 8) & 0xFF);
    }
    return out;
}

std::optional<std::string_view> MediaFile::contentType(std::string_view extension) {
    for (const auto& [known, type] : kContentTypes)
        if (known == extension) return type;
    return std::nullopt;
}

std::string MediaFile::suggestedName(const Video& video, std::string_view extension) {
    std::string stem;
    bool gap = false;
    for (char c : video.title) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!plain) {
            gap = !stem.empty();
            continue;
        }
        if (stem.size() >= kLongestNameStem) break;
        if (gap) stem += '-';
        stem += c;
        gap = false;
    }
    if (stem.empty()) stem = "video-" + video.key;
    return stem + "." + std::string(extension);
}

}  // namespace catalogue_server
