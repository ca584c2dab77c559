#pragma once

#include <string_view>

namespace web::detail {

// What a page's markup costs the parser, from one pass over its text before any parse: how deep its
// elements nest, how many tables sit inside one another, and how many nodes (elements, words and spaces)
// its tree holds. It follows the rules by which an HTML parser closes elements by itself (a new <li>
// closes the last, a block closes a <p>, formatting reopened after an implied close) closely enough
// to err on the high side, never far below. It stops early once a figure passes its limit.
class MarkupScan {
public:
    struct Figures {
        int depth = 0;   // the deepest element's depth
        int tables = 0;  // most tables inside one another
        long nodes = 0;
    };
    struct Limits {
        int depth = 0;
        int tables = 0;
        long nodes = 0;
    };

    static Figures scan(std::string_view html, const Limits& limits);
};

}  // namespace web::detail
