#pragma once

#include "platform/ui/Forward.h"

#include <memory>
#include <string>
#include <string_view>

namespace ui {

// A small declarative view tree in resources/NAME.json, the root entry becoming a controller's view:
//
//   {"root": VIEW}
//   VIEW: {"class": "View",                     required; a class of ViewClassRegistry
//          "frame": [x, y, width, height],      required
//          "autoresizingMask": ["flexibleWidth", "flexibleHeight", "flexibleLeftMargin",
//                               "flexibleRightMargin", "flexibleTopMargin", "flexibleBottomMargin"],
//          "backgroundColor": COLOR, "hidden": bool, "alpha": number, "tag": integer,
//          "userInteractionEnabled": bool, "clipsToBounds": bool,
//          "contentMode": "scaleToFill" | "scaleAspectFit" | "scaleAspectFill" | "center" | "top" | ...,
//          "outlet": "name",                    handed to the owner's setOutlet
//          "actions": [{"event": "touchUpInside", "action": "accept"}],   controls only; the owner's
//                                               performAction runs with the action's name
//          "subviews": [VIEW, ...],             back to front
//          ... and the class's own keys (a Label's "text", "font", "textColor", "textAlignment",
//          "numberOfLines"; an ImageView's "image"; a Button's "title", "titleColor", "image",
//          "backgroundImage", "font"; a Control's "enabled", "selected"; an ActivityIndicator's
//          "style", "hidesWhenStopped", "animating"; a ScrollView's "contentSize", "scrollEnabled",
//          "pagingEnabled", "bounces")}
//   COLOR: "#rrggbb", "#rrggbbaa", "clear", "white", "black", {"white": w, "alpha": a} or
//          {"pattern": "image.png"}
//   FONT:  {"name": "HelveticaNeue", "size": 14}; "system" and "boldSystem" name the system fonts
//   Events: "touchDown", "touchDownRepeat", "touchDragInside", "touchDragOutside", "touchDragEnter",
//          "touchDragExit", "touchUpInside", "touchUpOutside", "touchCancel", "valueChanged".
//
// Every fault fails the whole file: no view, nothing handed to the owner, and the reason, naming the
// file and the entry ("KSTTermsView.json: root.subviews[1] (Button): bad value for \"title\"").
// Unknown keys are faults too, so a misspelt key does not pass unseen. Named images must exist.
class InterfaceFile {
public:
    struct Loaded {
        std::shared_ptr<View> view;  // none on failure
        std::string error;           // empty on success
    };

    // Whether resources/NAME.json exists.
    static bool exists(std::string_view name);
    // Outlets and actions go to `owner`, which the actions hold weakly; without an owner they go nowhere.
    static Loaded load(std::string_view name, const std::shared_ptr<InterfaceOwner>& owner);
    // The same from the text of a file; `name` only names it in errors.
    static Loaded loadText(std::string_view text, std::string_view name, const std::shared_ptr<InterfaceOwner>& owner);
};

}  // namespace ui
