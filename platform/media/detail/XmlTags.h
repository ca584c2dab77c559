#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace media::detail {

// Just enough XML for a book's container and package files: the attributes of every start tag with a
// given local name ("rootfile" matches <rootfile> and <opf:rootfile>), in document order, comments and
// processing instructions skipped, the five named entities and numeric ASCII ones decoded. Malformed
// text gives what was read before it. Linear in the size of the text.
class XmlTags {
public:
    using Attributes = std::map<std::string, std::string, std::less<>>;
    static std::vector<Attributes> find(std::string_view xml, std::string_view localName);
};

}  // namespace media::detail
