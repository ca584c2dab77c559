#include "platform/web/detail/MediaElement.h"

#include "platform/web/detail/DisplayList.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace web::detail {

namespace {

// A width or height attribute as a CSS length: plain digits are pixels, a percentage stays one.
std::string lengthOf(const char* value) {
    if (!value) return {};
    char* end = nullptr;
    const long n = std::strtol(value, &end, 10);
    if (end == value || n < 0 || n > 100000) return {};
    return std::to_string(n) + (*end == '%' ? "%" : "px");
}

}  // namespace

MediaElement::MediaElement(const std::shared_ptr<litehtml::document>& doc) : html_tag(doc) {}

bool MediaElement::isMediaTag(const char* tag) {
    return tag && (!strcasecmp(tag, "video") || !strcasecmp(tag, "audio") || !strcasecmp(tag, "embed") ||
                   !strcasecmp(tag, "object"));
}

std::string MediaElement::source() const {
    const char* own = get_attr(!strcasecmp(get_tagName(), "object") ? "data" : "src");
    if (own && *own) return own;
    for (std::size_t i = 0; i < get_children_count(); ++i) {
        auto child = get_child(static_cast<int>(i));
        if (!child || strcasecmp(child->get_tagName(), "source") != 0) continue;
        const char* src = child->get_attr("src");
        if (src && *src) return src;
    }
    return {};
}

void MediaElement::parse_attributes() {
    // The attributes win over the user-agent sizes, as presentational hints do.
    for (const char* name : {"width", "height"}) {
        const std::string length = lengthOf(get_attr(name));
        if (!length.empty()) m_style.add_property(name, length.c_str(), nullptr, false, this);
    }
    html_tag::parse_attributes();
}

void MediaElement::draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) {
    html_tag::draw(hdc, x, y, clip);
    litehtml::position pos = m_pos;
    pos.x += x;
    pos.y += y;
    if (pos.width <= 0 || pos.height <= 0) return;
    const ui::Rect rect(pos.x, pos.y, pos.width, pos.height);
    // The container records into the list it passes as the drawing handle.
    reinterpret_cast<DisplayList*>(hdc)->add(DisplayList::Media{rect}, rect);
}

}  // namespace web::detail
