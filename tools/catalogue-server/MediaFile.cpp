#include "tools/catalogue-server/MediaFile.h"

#include "tools/catalogue-server/Random.h"
#include "tools/catalogue-server/Video.h"

#include <algorithm>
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

std::string MediaFile::bytes(std::string_view key, std::uint64_t offset, std::uint64_t count, std::int64_t version) {
    // Version 1 keeps the bytes the file has always had.
    const std::uint64_t seed = Random::hash(key) ^ (version == 1 ? 0 : Random::mix(std::uint64_t(version)));
    std::string out;
    out.reserve(count);
    for (std::uint64_t position = offset; position < offset + count; ++position) {
        std::uint64_t word = Random::mix(seed ^ (position >> 3));
        out += static_cast<char>(word >> ((position & 7) * 8) & 0xFF);
    }
    return out;
}

std::string MediaFile::etag(std::string_view key, std::int64_t version) {
    return "\"" + std::string(key) + "-v" + std::to_string(version) + "\"";
}

std::string MediaFile::lastModified(std::int64_t version) {
    // A day later for each version: one date per version, in the one format HTTP dates take.
    static constexpr const char* kDays[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
    const std::int64_t day = ((version % 28) + 28) % 28;  // within February 2026, which starts on a Sunday
    const std::int64_t date = 1 + day;
    return std::string(kDays[(date + 2) % 7]) + ", " + (date < 10 ? "0" : "") + std::to_string(date) +
           " Feb 2026 12:00:00 GMT";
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

std::string MediaFile::contentDisposition(const Video& video, std::string_view extension) {
    std::string disposition = "attachment; filename=\"" + suggestedName(video, extension) + "\"";
    const bool beyondAscii = std::ranges::any_of(video.title, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (!beyondAscii) return disposition;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : video.title + "." + std::string(extension)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '-' || c == '_' || c == '~';
        if (plain) {
            encoded += char(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return disposition + "; filename*=UTF-8''" + encoded;
}

}  // namespace catalogue_server
