#pragma once

#include "platform/web/detail/PageBudget.h"

#include <litehtml/litehtml.h>

#include <memory>

namespace web::detail {

// A litehtml element that checks its job's PageBudget at each selector test and each layout of its box:
// matching a descendant selector tests ancestors over and over (exponentially in the selector's length),
// and nothing else in that work calls back out of litehtml.
template <typename Element>
class BoundedElement final : public Element {
public:
    using Element::Element;
    using Element::select;

    int select(const litehtml::css_selector& selector, bool applyPseudo = true) override {
        PageBudget::check();
        return Element::select(selector, applyPseudo);
    }
    int render(int x, int y, int maxWidth, bool secondPass = false) override {
        PageBudget::check();
        return Element::render(x, y, maxWidth, secondPass);
    }
};

// The element litehtml would make for `tag`, bounded; null for those it makes itself (style and script,
// which hold only text and match no selector's ancestors).
std::shared_ptr<litehtml::element> makeBoundedElement(const char* tag, const std::shared_ptr<litehtml::document>& doc);

}  // namespace web::detail
