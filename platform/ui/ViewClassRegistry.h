#pragma once

#include "platform/core/Forward.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Geometry.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ui {

// The view classes interface files may name. Built in: "View", "ScrollView", "Control", "Label",
// "ImageView", "Button" and "ActivityIndicator"; the program registers its own (a web view, say).
// A class names a base: keys it does not know go to the base's, and the chain ends at "View", whose
// keys the interface file reads itself.
class ViewClassRegistry {
public:
    enum class Applied { Yes, UnknownKey, BadValue };
    using Make = std::function<std::shared_ptr<View>(const Rect& frame)>;
    // Sets one property of the class's own on a view the class made.
    using Apply = std::function<Applied(View& view, std::string_view key, const core::Value& value)>;

    struct ViewClass {
        Make make;
        Apply apply;               // may be empty: no keys of its own
        std::string base = "View";
    };

    // A later registration of a name replaces the earlier one. Main thread.
    static void registerClass(std::string name, ViewClass viewClass);
    static bool isRegistered(std::string_view name);
    // nullptr for a name that is not registered.
    static std::shared_ptr<View> make(std::string_view name, const Rect& frame);
    // Through the class and its bases.
    static Applied apply(std::string_view name, View& view, std::string_view key, const core::Value& value);
};

}  // namespace ui
