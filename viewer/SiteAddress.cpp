/*
 * Turns a catalogue address into a loadable one: after any prefix, "aOkuTestbQuestionc" reads
 * "a/b?c".
 */
#include "viewer/SiteAddress.h"

namespace {

void replaceAll(std::string& text, std::string_view word, std::string_view by) {
    // The search goes on behind the inserted text, so it ends even if that text contains the word.
    // The word must not be empty.
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + by.size()))
        text.replace(at, word.size(), by);
}

}  // namespace

std::string SiteAddress::fixUp(std::string_view address) {
    // An "https:" address is complete as it stands: prefixing it would make "http://https://...".
    const bool hasScheme = address.find("http:") != std::string_view::npos ||
                           address.find("https:") != std::string_view::npos;
    std::string result = hasScheme ? std::string(address) : kPrefix + std::string(address);
    replaceAll(result, "OkuTest", "/");
    replaceAll(result, "Question", "?");
    return result;
}
