/*
 * Chooses the litehtml class for a tag by comparing names and makes it wrapped in BoundedElement,
 * so that its selector tests and layouts pass the PageBudget check. Names are compared byte for
 * byte, so a tag in capitals matches none of the lower-case names here. A name that matches
 * nothing still gets a bounded element, which keeps unknown tags under the same budget.
 */
#include "platform/web/detail/BoundedElement.h"

#include "platform/web/detail/MediaElement.h"

#include <litehtml/el_anchor.h>
#include <litehtml/el_base.h>
#include <litehtml/el_body.h>
#include <litehtml/el_break.h>
#include <litehtml/el_div.h>
#include <litehtml/el_font.h>
#include <litehtml/el_image.h>
#include <litehtml/el_link.h>
#include <litehtml/el_para.h>
#include <litehtml/el_table.h>
#include <litehtml/el_td.h>
#include <litehtml/el_title.h>
#include <litehtml/el_tr.h>

#include <cstring>

namespace web::detail {

// The tag must not be null, as strcmp reads it. A class wrapped here must not be final and needs a
// constructor that takes the document.
std::shared_ptr<litehtml::element> makeBoundedElement(const char* tag, const std::shared_ptr<litehtml::document>& doc) {
    auto is = [tag](const char* name) { return std::strcmp(tag, name) == 0; };
    // The classes litehtml itself picks by tag name.
    if (MediaElement::isMediaTag(tag)) return std::make_shared<BoundedElement<MediaElement>>(doc);
    if (is("style") || is("script")) return nullptr;
    if (is("br")) return std::make_shared<BoundedElement<litehtml::el_break>>(doc);
    if (is("p")) return std::make_shared<BoundedElement<litehtml::el_para>>(doc);
    if (is("img")) return std::make_shared<BoundedElement<litehtml::el_image>>(doc);
    if (is("table")) return std::make_shared<BoundedElement<litehtml::el_table>>(doc);
    if (is("td") || is("th")) return std::make_shared<BoundedElement<litehtml::el_td>>(doc);
    if (is("link")) return std::make_shared<BoundedElement<litehtml::el_link>>(doc);
    if (is("title")) return std::make_shared<BoundedElement<litehtml::el_title>>(doc);
    if (is("a")) return std::make_shared<BoundedElement<litehtml::el_anchor>>(doc);
    if (is("tr")) return std::make_shared<BoundedElement<litehtml::el_tr>>(doc);
    if (is("base")) return std::make_shared<BoundedElement<litehtml::el_base>>(doc);
    if (is("body")) return std::make_shared<BoundedElement<litehtml::el_body>>(doc);
    if (is("div")) return std::make_shared<BoundedElement<litehtml::el_div>>(doc);
    if (is("font")) return std::make_shared<BoundedElement<litehtml::el_font>>(doc);
    // A span, for one, ends here as a plain html_tag.
    return std::make_shared<BoundedElement<litehtml::html_tag>>(doc);
}

}  // namespace web::detail
