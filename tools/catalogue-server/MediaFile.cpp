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
    const auto clip = Random::hash(key) % kClipCount;
    const char* kind = extension == "mp3" ? ".mp3" : ".mp4";
    return std::filesystem::path(TOVIX_CATALOGUE_CLIPS) / ("clip-" + std::to_string(clip) + kind);
}

std::uint64_t MediaFile::length(std::string_view key, std::string_view extension) {
    std::error_code error;
    const auto size = std::filesystem::file_size(clipPath(key, extension), error);
    return error ? 0 : size;
}

std::string MediaFile::bytes(std::string_view key, std::uint64_t offset, std::uint64_t count, std::string_view extension) {
    std::ifstream in(clipPath(key, extension), std::ios::binary);
    const std::uint64_t size = length(key, extension);
    if (!in || offset >= size) return {};
    std::string out(std::min(count, size - offset), '\0');
    in.seekg(std::streamoff(offset));
    in.read(out.data(), std::streamsize(out.size()));
    out.resize(std::size_t(in.gcount()));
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
