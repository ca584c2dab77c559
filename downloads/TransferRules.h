#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The download manager's rules that need no screen: the name a download is stored under, the temporary file
// it resumes from, and when a finished download counts as short.
class TransferRules {
public:
    // More missing bytes than this fail a finished download.
    static constexpr std::int64_t kShortBy = 5'242'880;

    // What follows the last "." of the name, without the dot; empty when there is none.
    static std::string extension(std::string_view name);
    // One step of the free-name rule: every "." followed by the extension removed, then "_." and the
    // extension appended: "a.mp4" -> "a_.mp4", "x.mp4.mp4" -> "x_.mp4".
    static std::string nextName(std::string_view name);
    // The name stepped until `taken` says no for it.
    static std::string freeName(std::string name, const std::function<bool(const std::string&)>& taken);

    // The host's second-last label followed directly by its last; a host of one label is itself:
    // "media.example.com" -> "examplecom", "127.0.0.1" -> "01".
    static std::string hostPart(std::string_view host);
    // The temporary file's name: the host part, the expected length (-1 for none) and "_" before the name.
    static std::string temporaryFileName(std::string_view hostPart, std::int64_t expectedLength, std::string_view name);

    // The completeness check: whether the announced length (the answer's Content-Length, read as a number:
    // 0 when absent or not one) exceeds the file's size by more than kShortBy. Counted in 64 bits, so a file
    // of 2 GiB or more is judged like any other.
    static bool isShort(std::optional<std::string_view> contentLength, std::optional<std::uint64_t> fileSize);
    // The number a text begins with, as a program reads a header's value: leading blanks and a sign, then
    // digits; 0 when there are none; clamped to the 64-bit range.
    static std::int64_t leadingNumber(std::string_view text);
};
