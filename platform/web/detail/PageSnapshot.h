#pragma once

#include "platform/web/detail/DisplayList.h"
#include "platform/ui/Geometry.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace web::detail {

// One layout of a page, made on the parsing thread and handed whole to the main thread, which draws it,
// hit-tests taps against it and reads what it needs from it; nothing in it changes after.
struct PageSnapshot {
    // Something on the page that a tap follows.
    struct Target {
        enum class Kind { Link, Media, Submit };
        Kind kind = Kind::Link;
        std::string url;  // absolute; "" when the page's reference could not be made an address
        std::vector<ui::Rect> rects;  // where it shows, in page pixels
        int form = -1;    // Submit: the form it sends
    };
    // A form that submits with GET; its fields as they stand (no field is edited on the page).
    struct Form {
        std::string action;  // absolute; "" when it cannot be made an address
        bool get = true;
        std::vector<std::pair<std::string, std::string>> fields;
    };
    struct Refresh {
        double delay = 0;  // seconds
        std::string url;   // absolute; the page itself when the tag names none
    };

    DisplayList displayList;
    int layoutWidth = 0, viewportHeight = 0;  // what it was laid out for
    ui::Size size;  // page pixels; at least the layout width wide
    DisplayList::Rgba canvas{255, 255, 255, 255};
    std::string title;
    std::string baseUrl;  // what the page's references resolve against: its <base href>, else its address
    std::vector<Target> targets;  // in document order, so the innermost of nested ones comes last
    std::vector<Form> forms;
    std::map<std::string, float> anchors;  // id or name -> top, page pixels
    std::optional<Refresh> refresh;
};

}  // namespace web::detail
