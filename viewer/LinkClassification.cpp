/*
 * Sorts an address into one of four verdicts through substring tests that ignore ASCII case, where
 * the order of the tests decides overlaps. No URL is parsed, so a word counts in the host or query
 * as much as in the path.
 */
#include "viewer/LinkClassification.h"

#include <algorithm>
#include <initializer_list>

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool containsAny(std::string_view text, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(),
                       [text](std::string_view word) { return LinkClassification::contains(text, word); });
}

}  // namespace

bool LinkClassification::contains(std::string_view text, std::string_view word) {
    if (word.empty()) return false;
    auto found = std::search(text.begin(), text.end(), word.begin(), word.end(),
                             [](char a, char b) { return lower(a) == lower(b); });
    return found != text.end();
}

LinkClassification::Verdict LinkClassification::classify(std::string_view address, std::string_view fileHostName) {
    if (address.empty()) return Verdict::Load;
    if (contains(address, "about:blank")) return Verdict::Refuse;
    const bool page = containsAny(address, {".html", ".htm", ".php"});
    // With file host "h.example", "h.example/a.mp4" is offered without Play; the same file
    // elsewhere falls through to the media test. "h.example/files/a.html" counts as a page and
    // loads.
    if (!page && contains(address, fileHostName) && containsAny(address, {".mp4", ".mp3", ".ipa", "/files/"}))
        return Verdict::OfferWithoutPlay;
    if (page) return Verdict::Load;
    if (containsAny(address, {".m4v", ".mp4", ".mov", ".mp3", ".pdf", ".ipa", ".m3u8"})) return Verdict::OfferWithPlay;
    return Verdict::Load;
}
