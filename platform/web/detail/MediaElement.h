#pragma once

#include <litehtml/litehtml.h>

#include <string>

namespace web::detail {

// <video>, <audio>, <embed> and <object>: nothing plays inside the page. Each shows as a dark box with a
// play sign, sized by its width and height attributes or the user-agent style sheet, and a tap on it
// goes to its media address (see source()).
class MediaElement : public litehtml::html_tag {
public:
    explicit MediaElement(const std::shared_ptr<litehtml::document>& doc);

    static bool isMediaTag(const char* tag);

    // The address as written: src (data for <object>), else the first <source> child's src; "" for none.
    std::string source() const;

    void parse_attributes() override;
    void draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) override;
};

}  // namespace web::detail
