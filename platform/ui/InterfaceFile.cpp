/*
 * Turns a JSON description of a view tree into live views and wires them to an owner. load() reads
 * the file and passes its text to loadText(), which decodes it, checks the outer shape and runs a
 * Builder on the root entry. The Builder recurses through the entries, gathering outlets and
 * actions in two lists as it makes the views. The owner sees those lists through handOver(), which
 * must come after build() has succeeded for the whole tree.
 */
#include "platform/ui/InterfaceFile.h"

#include "platform/core/Dictionary.h"
#include "platform/core/Json.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Value.h"
#include "platform/ui/Control.h"
#include "platform/ui/InterfaceOwner.h"
#include "platform/ui/ViewClassRegistry.h"
#include "platform/ui/detail/InterfaceValues.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace ui {

namespace {

using Values = detail::InterfaceValues;

// A file larger than this is no interface file of ours.
constexpr std::uintmax_t kMaximumFileSize = 1 << 20;

// Combines the named flags with OR, so a repeated name changes nothing and an empty list gives
// None. One unknown name rejects the whole list rather than being skipped.
std::optional<AutoresizingMask> autoresizing(const core::Value& value) {
    static const std::pair<const char*, AutoresizingMask> names[] = {
        {"flexibleLeftMargin", Autoresizing::FlexibleLeftMargin}, {"flexibleWidth", Autoresizing::FlexibleWidth},
        {"flexibleRightMargin", Autoresizing::FlexibleRightMargin}, {"flexibleTopMargin", Autoresizing::FlexibleTopMargin},
        {"flexibleHeight", Autoresizing::FlexibleHeight}, {"flexibleBottomMargin", Autoresizing::FlexibleBottomMargin},
    };
    if (!value.isArray()) return std::nullopt;
    AutoresizingMask mask = Autoresizing::None;
    for (auto& element : value.array()) {
        auto it = std::find_if(std::begin(names), std::end(names), [&](auto& n) { return element == core::Value(n.first); });
        if (it == std::end(names)) return std::nullopt;
        mask |= it->second;
    }
    return mask;
}

// The position of the name is cast to the enumerator, so this list must keep the order of
// ContentMode: "center" is at index 4 and becomes ContentMode(4). A name inserted in the middle
// would shift all those after it.
std::optional<ContentMode> contentMode(const core::Value& value) {
    static const char* names[] = {"scaleToFill", "scaleAspectFit", "scaleAspectFill", "redraw", "center",
                                  "top",         "bottom",         "left",            "right",  "topLeft",
                                  "topRight",    "bottomLeft",     "bottomRight"};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        if (value == core::Value(names[i])) return ContentMode(i);
    }
    return std::nullopt;
}

// Names are paired with their events here, so unlike the content modes their order doesn't matter.
std::optional<ControlEvent> controlEvent(const core::Value& value) {
    static const std::pair<const char*, ControlEvent> names[] = {
        {"touchDown", ControlEvent::TouchDown},           {"touchDownRepeat", ControlEvent::TouchDownRepeat},
        {"touchDragInside", ControlEvent::TouchDragInside}, {"touchDragOutside", ControlEvent::TouchDragOutside},
        {"touchDragEnter", ControlEvent::TouchDragEnter}, {"touchDragExit", ControlEvent::TouchDragExit},
        {"touchUpInside", ControlEvent::TouchUpInside},   {"touchUpOutside", ControlEvent::TouchUpOutside},
        {"touchCancel", ControlEvent::TouchCancel},       {"valueChanged", ControlEvent::ValueChanged},
    };
    for (auto& [name, event] : names) {
        if (value == core::Value(name)) return event;
    }
    return std::nullopt;
}

// Builds the tree first and hands nothing over until all of it stands.
class Builder {
public:
    explicit Builder(std::string_view file) : file_(file) {}

    // Makes the view of `entry` and, by recursion, those below it. `where` is the entry's path for
    // error messages. Null means failure, with the reason left in error().
    std::shared_ptr<View> build(const core::Value& entry, const std::string& where);
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    void handOver(const std::shared_ptr<InterfaceOwner>& owner);

private:
    struct Action {
        std::shared_ptr<Control> control;
        ControlEvent event;
        std::string name;
    };

    // Keeps the first reason and ignores later ones. Returning nullptr lets build() report and
    // leave in one statement.
    std::nullptr_t fail(const std::string& where, std::string_view className, const std::string& reason) {
        if (error_.empty()) {
            error_ = file_ + ": " + where;
            if (!className.empty()) error_ += " (" + std::string(className) + ")";
            error_ += ": " + reason;
        }
        return nullptr;
    }
    bool applyCommon(View& view, const std::string& key, const core::Value& value);
    bool readActions(const std::shared_ptr<View>& view, const core::Value& value, const std::string& where,
                     std::string_view className);

    std::string file_;
    std::string error_;
    // One list for the whole tree, which is how a name used in two distant entries is caught.
    std::vector<std::pair<std::string, std::shared_ptr<View>>> outlets_;
    // Holds the controls strongly until they are wired or the Builder goes.
    std::vector<Action> actions_;
};

// The keys every view has; false when the value is wrong.
bool Builder::applyCommon(View& view, const std::string& key, const core::Value& value) {
    if (key == "autoresizingMask") {
        auto mask = autoresizing(value);
        if (mask) view.setAutoresizingMask(*mask);
        return mask.has_value();
    }
    if (key == "backgroundColor") {
        auto color = Values::color(value);
        if (color) view.setBackgroundColor(*color);
        return color.has_value();
    }
    if (key == "contentMode") {
        auto mode = contentMode(value);
        if (mode) view.setContentMode(*mode);
        return mode.has_value();
    }
    if (key == "alpha") {
        auto alpha = Values::number(value);
        if (alpha) view.setAlpha(*alpha);
        return alpha.has_value();
    }
    if (key == "tag") {
        auto tag = Values::integer(value);
        if (tag) view.setTag(*tag);
        return tag.has_value();
    }
    // The keys that remain are the flags. A key added to `common` in build() needs its own branch
    // in this method too, or it would be read as a boolean and then dropped without an error.
    auto flag = Values::boolean(value);
    if (!flag) return false;
    if (key == "hidden") view.setHidden(*flag);
    if (key == "userInteractionEnabled") view.setUserInteractionEnabled(*flag);
    if (key == "clipsToBounds") view.setClipsToBounds(*flag);
    return true;
}

bool Builder::readActions(const std::shared_ptr<View>& view, const core::Value& value, const std::string& where,
                          std::string_view className) {
    // The view's actual type decides, so registered classes derived from Control take actions as
    // well.
    auto control = std::dynamic_pointer_cast<Control>(view);
    if (!control) {
        fail(where, className, "actions on a view that is no control");
        return false;
    }
    if (!value.isArray()) {
        fail(where, className, "\"actions\" is no list");
        return false;
    }
    for (auto& action : value.array()) {
        auto event = controlEvent(action["event"]);
        // With exactly two members and both expected ones valid, there is no room for a stray or
        // misspelt third key.
        if (!action.isDictionary() || action.size() != 2 || !event || !action["action"].isText() ||
            action["action"].text().empty()) {
            {
        fail(where, className, "an action needs a known \"event\" and an \"action\" name");
        return false;
    }
        }
        // Only noted here; a later fault in the tree must leave the control without targets.
        actions_.push_back({control, *event, action["action"].text()});
    }
    return true;
}

std::shared_ptr<View> Builder::build(const core::Value& entry, const std::string& where) {
    if (!entry.isDictionary()) return fail(where, "", "a view entry must be an object");
    const core::Value& classValue = entry["class"];
    if (!classValue.isText()) return fail(where, "", "no \"class\"");
    const std::string& className = classValue.text();
    if (!ViewClassRegistry::isRegistered(className)) return fail(where, className, "no such view class");
    auto frame = Values::rect(entry["frame"]);
    if (!frame) return fail(where, className, "\"frame\" must be [x, y, width, height]");
    auto view = ViewClassRegistry::make(className, *frame);
    // Checked before the view is dereferenced for its keys below.
    if (!view) return fail(where, className, "the class made no view");

    static const char* common[] = {"autoresizingMask", "backgroundColor", "hidden", "alpha", "tag",
                                   "userInteractionEnabled", "clipsToBounds", "contentMode"};
    // Keys are applied in the order the dictionary yields them, with the frame already set by the
    // factory. A setter can't count on another key having been applied first.
    for (auto& [key, value] : entry.dictionary()) {
        // Class and frame were used to make the view, and subviews are built after this loop, once
        // the view has its own properties.
        if (key == "class" || key == "frame" || key == "subviews") continue;
        if (key == "outlet") {
            if (!value.isText() || value.text().empty()) return fail(where, className, "\"outlet\" must be a name");
            for (auto& [name, made] : outlets_) {
                if (name == value.text()) return fail(where, className, "outlet \"" + name + "\" named twice");
            }
            outlets_.emplace_back(value.text(), view);
            continue;
        }
        if (key == "actions") {
            if (!readActions(view, value, where, className)) return nullptr;
            continue;
        }
        // The common keys are settled here and don't reach the registry, so a class can't give
        // them another meaning through it.
        if (std::find(std::begin(common), std::end(common), key) != std::end(common)) {
            if (!applyCommon(*view, key, value)) return fail(where, className, "bad value for \"" + key + "\"");
            continue;
        }
        // Inside this switch, continue moves on to the next key of the entry.
        switch (ViewClassRegistry::apply(className, *view, key, value)) {
            case ViewClassRegistry::Applied::Yes: continue;
            case ViewClassRegistry::Applied::BadValue: return fail(where, className, "bad value for \"" + key + "\"");
            case ViewClassRegistry::Applied::UnknownKey: return fail(where, className, "unknown key \"" + key + "\"");
        }
    }

    const core::Value& subviews = entry["subviews"];
    // Null is let through because the list is optional; another value that is no array is a fault.
    if (!subviews.isNull() && !subviews.isArray()) return fail(where, className, "\"subviews\" is no list");
    for (std::size_t i = 0; i < subviews.size(); ++i) {
        // The path grows with the depth: the third child of the root's first child is
        // "root.subviews[0].subviews[2]".
        auto sub = build(subviews[i], where + ".subviews[" + std::to_string(i) + "]");
        // The nested call has already recorded its reason with the deeper path, so nothing is
        // added on the way up.
        if (!sub) return nullptr;
        view->addSubview(sub);
    }
    return view;
}

// Outlets are set before actions are wired, so the owner has its views before a control can call
// it. Without an owner both lists are dropped, and the caller still gets the view tree.
void Builder::handOver(const std::shared_ptr<InterfaceOwner>& owner) {
    if (!owner) return;
    for (auto& [name, view] : outlets_) owner->setOutlet(name, view);
    // The closure is stored with the control. A strong pointer in it would form a cycle with an
    // owner that keeps the view tree.
    std::weak_ptr<InterfaceOwner> weak = owner;
    for (auto& action : actions_) {
        // The name is copied into the closure because the Builder and its list are gone by the
        // time the control fires.
        action.control->addTarget(weak, [weak, name = action.name](Control& sender) {
            if (auto target = weak.lock()) target->performAction(name, sender);
        }, action.event);
    }
}

}  // namespace

// Uses the error_code overload, so a path that can't be examined gives false instead of an
// exception.
bool InterfaceFile::exists(std::string_view name) {
    std::error_code error;
    return std::filesystem::is_regular_file(core::Sandbox::resource(std::string(name) + ".json"), error);
}

InterfaceFile::Loaded InterfaceFile::load(std::string_view name, const std::shared_ptr<InterfaceOwner>& owner) {
    std::string file = std::string(name) + ".json";
    auto path = core::Sandbox::resource(file);
    std::error_code error;
    // The size is asked for first, so a missing file is told apart from an unreadable one and a
    // huge one is refused before it is read into memory.
    auto size = std::filesystem::file_size(path, error);
    if (error) return {nullptr, file + ": no such interface file in " + core::Sandbox::resources().string()};
    // The limit is 1,048,576 bytes, and a file of exactly that size still passes.
    if (size > kMaximumFileSize) return {nullptr, file + ": too large for an interface file"};
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A failed open sets the fail bit without the end-of-file bit and ends up here, instead of
    // passing as an empty text.
    if (!in && !in.eof()) return {nullptr, file + ": could not be read"};
    return loadText(text, file, owner);
}

InterfaceFile::Loaded InterfaceFile::loadText(std::string_view text, std::string_view name,
                                              const std::shared_ptr<InterfaceOwner>& owner) {
    std::string file(name), reason;
    auto document = core::Json::decode(text, &reason);
    if (!document) return {nullptr, file + ": not JSON (" + reason + ")"};
    // Requiring a size of one refuses extra keys beside "root", just as unknown keys are refused
    // inside the entries.
    if (!document->isDictionary() || document->size() != 1 || !(*document)["root"].isDictionary()) {
        return {nullptr, file + ": the file must be {\"root\": VIEW}"};
    }
    Builder builder(file);
    auto root = builder.build((*document)["root"], "root");
    // Leaving here destroys the Builder with its lists, before the owner has been called.
    if (!root) return {nullptr, builder.error()};
    builder.handOver(owner);
    return {root, {}};
}

}  // namespace ui
