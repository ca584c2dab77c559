/*
 * Scans text for start tags in one pass from left to right, without building a tree. find() walks
 * from one '<' to the next, compares each tag's name through localPart() and reads its attributes
 * up to the tag's end. Tags that don't match are walked in the same way, but only the values of
 * matching ones go through decode(). The position only moves forward, and text that breaks off
 * still yields what was collected before it.
 */
#include "platform/media/detail/XmlTags.h"

#include <cctype>
#include <charconv>

namespace media::detail {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// "opf:rootfile" gives "rootfile", and a name without a colon comes back whole. The result holds
// no colon, so a wanted name that contains one matches nothing.
std::string_view localPart(std::string_view name) {
    const auto colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Replaces references in a single pass, so what a replacement produces is not read again:
// "&amp;lt;" becomes "&lt;", not "<". Each reference shrinks to one character, so the reserved
// size is enough.
std::string decode(std::string_view text) {
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '&') {
            bool done = false;
            for (const auto& [entity, c] : kNamed) {
                if (text.substr(i, entity.size()) == entity) {
                    out += c;
                    i += entity.size();
                    done = true;
                    break;
                }
            }
            if (!done && text.substr(i, 2) == "&#") {
                const auto end = text.find(';', i);
                unsigned value = 0;
                const bool hex = i + 2 < text.size() && (text[i + 2] == 'x' || text[i + 2] == 'X');
                const char* from = text.data() + i + (hex ? 3 : 2);
                // The limit keeps a ';' much further on from being taken as the end of this
                // reference. For "&#x41;" the end is 5 and the digits begin at 3, so "41" is read
                // as hex 65, 'A'.
                if (end != std::string_view::npos && end - i < 10) {
                    const auto parsed = std::from_chars(from, text.data() + end, value, hex ? 16 : 10);
                    // The digits must reach right up to the ';', and the value must be ASCII other
                    // than zero. Anything else, such as "&#233;" or "&#6a;", stays in the text as
                    // written.
                    if (parsed.ec == std::errc() && parsed.ptr == text.data() + end && value > 0 && value < 0x80) {
                        out += static_cast<char>(value);
                        i = end + 1;
                        done = true;
                    }
                }
            }
            if (done) continue;
        }
        out += text[i++];
    }
    return out;
}

}  // namespace

std::vector<XmlTags::Attributes> XmlTags::find(std::string_view xml, std::string_view localName) {
    std::vector<Attributes> found;
    std::size_t i = 0;
    while ((i = xml.find('<', i)) != std::string_view::npos) {
        if (xml.substr(i, 4) == "<!--") {
            // The search begins behind the opening, so the dashes of "<!-->" don't close the
            // comment they open.
            const auto end = xml.find("-->", i + 4);
            if (end == std::string_view::npos) break;
            i = end + 3;
            continue;
        }
        ++i;
        if (i >= xml.size() || xml[i] == '/' || xml[i] == '?' || xml[i] == '!') continue;
        std::size_t nameEnd = i;
        while (nameEnd < xml.size() && !isSpace(xml[nameEnd]) && xml[nameEnd] != '>' && xml[nameEnd] != '/') ++nameEnd;
        // A tag that isn't wanted is still read attribute by attribute, so a '<' or '>' inside its
        // quoted values isn't taken for markup.
        const bool wanted = localPart(xml.substr(i, nameEnd - i)) == localName;
        Attributes attributes;
        std::size_t at = nameEnd;
        for (;;) {
            while (at < xml.size() && isSpace(xml[at])) ++at;
            if (at >= xml.size() || xml[at] == '>' || xml[at] == '/' || xml[at] == '<') break;
            const std::size_t keyStart = at;
            while (at < xml.size() && xml[at] != '=' && !isSpace(xml[at]) && xml[at] != '>') ++at;
            const std::string_view key = xml.substr(keyStart, at - keyStart);
            while (at < xml.size() && isSpace(xml[at])) ++at;
            // A word without '=' is dropped and reading goes on with the next one: <a b c="1">
            // yields only c.
            if (at >= xml.size() || xml[at] != '=') continue;
            ++at;
            while (at < xml.size() && isSpace(xml[at])) ++at;
            if (at >= xml.size() || (xml[at] != '"' && xml[at] != '\'')) break;
            const char quote = xml[at++];
            const auto close = xml.find(quote, at);
            // Without a closing quote the tag's end can't be known, so this tag is left out and
            // the earlier ones are returned.
            if (close == std::string_view::npos) return found;
            // emplace keeps the first value when a key comes again, which includes keys that
            // differ only in their prefix.
            if (wanted) attributes.emplace(std::string(localPart(key)), decode(xml.substr(at, close - at)));
            at = close + 1;
        }
        if (wanted) found.push_back(std::move(attributes));
        i = at;
    }
    return found;
}

}  // namespace media::detail
