/*
 * Maps a media key and extension to a clip on disk and produces what an HTTP answer about it
 * needs: bytes, validators, content type and suggested name. The key's hash picks the clip, and
 * both length() and bytes() go through clipPath(), so they agree on the file. A version number
 * other than 1 masks the bytes and alters the validators without touching the disk.
 */
#include "tools/catalogue-server/MediaFile.h"

#include "tools/catalogue-server/Random.h"
#include "tools/catalogue-server/Video.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <utility>

namespace catalogue_server {

namespace {

constexpr std::size_t kLongestNameStem = 48;
// Made by the build (CMakeLists.txt).
constexpr std::uint64_t kClipCount = TOVIX_CATALOGUE_CLIP_COUNT;

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kContentTypes{{
    {"mp4", "video/mp4"},
    {"mov", "video/quicktime"},
    {"m4v", "video/x-m4v"},
    {"mp3", "audio/mpeg"},
}};

}  // namespace

std::filesystem::path MediaFile::clipPath(std::string_view key, std::string_view extension) {
    // The extension plays no part in the number, so one key gives the same clip number as MP3 and
    // as MP4.
    const auto clip = Random::hash(key) % kClipCount;
    const char* kind = extension == "mp3" ? ".mp3" : ".mp4";
    return std::filesystem::path(TOVIX_CATALOGUE_CLIPS) / ("clip-" + std::to_string(clip) + kind);
}

std::uint64_t MediaFile::length(std::string_view key, std::string_view extension) {
    std::error_code error;
    const auto size = std::filesystem::file_size(clipPath(key, extension), error);
    return error ? 0 : size;
}

std::string MediaFile::bytes(std::string_view key, std::uint64_t offset, std::uint64_t count, std::int64_t version,
                             std::string_view extension) {
    std::ifstream in(clipPath(key, extension), std::ios::binary);
    const std::uint64_t size = length(key, extension);
    // Also keeps `size - offset` below from wrapping round, as both are unsigned. A missing clip
    // has size 0 and ends here too.
    if (!in || offset >= size) return {};
    std::string out(std::min(count, size - offset), '\0');
    in.seekg(std::streamoff(offset));
    in.read(out.data(), std::streamsize(out.size()));
    // Keeps only what was really read, should the file yield less than its size promised.
    out.resize(std::size_t(in.gcount()));
    if (version != 1) {
        // A mask byte that is never 0, so that every byte changes.
        const std::uint64_t seed = Random::hash(key) ^ Random::mix(std::uint64_t(version));
        for (std::size_t i = 0; i < out.size(); ++i) {
            // The mask depends on the absolute position, not on the place in this answer, so
            // ranges fetched separately join into one consistent file. Position 10 takes byte 2
            // (10 & 7) of the mixed word 1 (10 >> 3).
            const std::uint64_t position = offset + i;
            const auto mask = static_cast<char>((Random::mix(seed ^ (position >> 3)) >> ((position & 7) * 8)) | 1);
            out[i] = static_cast<char>(out[i] ^ mask);
        }
    }
    return out;
}

std::string MediaFile::etag(std::string_view key, std::int64_t version) {
    return "\"" + std::string(key) + "-v" + std::to_string(version) + "\"";
}

std::string MediaFile::lastModified(std::int64_t version) {
    // A day later for each version: one date per version, in the one format HTTP dates take.
    static constexpr const char* kDays[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
    // The second modulo brings negative versions into 0 to 27: -1 gives 27, the 28th. Version 1
    // gives date 2 and kDays[4], "Mon".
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
            // A run of other characters becomes one hyphen, written only when a plain one follows:
            // "A & B!" gives "A-B", with none at either end.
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
            // One escape per UTF-8 byte: 0xC3 becomes "%C3".
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return disposition + "; filename*=UTF-8''" + encoded;
}

}  // namespace catalogue_server
