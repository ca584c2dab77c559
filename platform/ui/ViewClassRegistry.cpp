/*
 * Keeps a table from class name to a factory and a property setter, which lets an interface file
 * name a view as text. A new view comes from the factory of its entry; each property then goes to
 * that entry's setter and, while the answer is UnknownKey, on to the setter of the base it names.
 * The setters share one pattern: match the key, read the value into a typed optional, and call the
 * view only if the read worked. The table is one shared static that starts with the built-in
 * classes, and registration adds to it or overwrites entries in place.
 */
#include "platform/ui/ViewClassRegistry.h"

#include "platform/core/Value.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/detail/InterfaceValues.h"

#include <map>

namespace ui {

namespace {

using Applied = ViewClassRegistry::Applied;
using Values = detail::InterfaceValues;

// Applies `setter` to the value read by `read`, or reports a bad value.
template <class Read, class Set>
Applied set(const core::Value& value, Read read, Set setter) {
    // The value is read in full before the setter runs, so a bad value leaves the view as it was.
    auto read_ = read(value);
    if (!read_) return Applied::BadValue;
    setter(*read_);
    return Applied::Yes;
}

std::optional<std::string> text(const core::Value& value) {
    if (!value.isText()) return std::nullopt;
    return value.text();
}

// Matches the exact lower-case words. Other text, or a value that is not text, gives nullopt,
// which `set` turns into BadValue.
std::optional<TextAlignment> alignment(const core::Value& value) {
    if (value == core::Value("left")) return TextAlignment::Left;
    if (value == core::Value("center")) return TextAlignment::Center;
    if (value == core::Value("right")) return TextAlignment::Right;
    return std::nullopt;
}

std::optional<ActivityIndicatorStyle> indicatorStyle(const core::Value& value) {
    if (value == core::Value("whiteLarge")) return ActivityIndicatorStyle::WhiteLarge;
    if (value == core::Value("white")) return ActivityIndicatorStyle::White;
    if (value == core::Value("gray")) return ActivityIndicatorStyle::Gray;
    return std::nullopt;
}

Applied applyScrollView(ScrollView& scroll, std::string_view key, const core::Value& value) {
    if (key == "contentSize") return set(value, Values::size, [&](Size s) { scroll.setContentSize(s); });
    if (key == "scrollEnabled") return set(value, Values::boolean, [&](bool b) { scroll.setScrollEnabled(b); });
    if (key == "pagingEnabled") return set(value, Values::boolean, [&](bool b) { scroll.setPagingEnabled(b); });
    if (key == "bounces") return set(value, Values::boolean, [&](bool b) { scroll.setBounces(b); });
    return Applied::UnknownKey;
}

// A "Button" gets these keys through its base: `applyButton` answers UnknownKey for "enabled", and
// the walk in `ViewClassRegistry::apply` then comes here.
Applied applyControl(Control& control, std::string_view key, const core::Value& value) {
    if (key == "enabled") return set(value, Values::boolean, [&](bool b) { control.setEnabled(b); });
    if (key == "selected") return set(value, Values::boolean, [&](bool b) { control.setSelected(b); });
    return Applied::UnknownKey;
}

Applied applyLabel(Label& label, std::string_view key, const core::Value& value) {
    if (key == "text") return set(value, text, [&](std::string t) { label.setText(std::move(t)); });
    if (key == "font") return set(value, Values::font, [&](const Font& f) { label.setFont(f); });
    if (key == "textColor") return set(value, Values::color, [&](const Color& c) { label.setTextColor(c); });
    if (key == "textAlignment") return set(value, alignment, [&](TextAlignment a) { label.setTextAlignment(a); });
    if (key == "numberOfLines") return set(value, Values::integer, [&](int n) { label.setNumberOfLines(n); });
    return Applied::UnknownKey;
}

Applied applyImageView(ImageView& imageView, std::string_view key, const core::Value& value) {
    if (key == "image") return set(value, Values::image, [&](auto image) { imageView.setImage(image); });
    if (key == "highlightedImage") {
        return set(value, Values::image, [&](auto image) { imageView.setHighlightedImage(image); });
    }
    return Applied::UnknownKey;
}

// The normal state's look.
Applied applyButton(Button& button, std::string_view key, const core::Value& value) {
    auto normal = ControlState::Normal;
    if (key == "title") return set(value, text, [&](std::string t) { button.setTitle(std::move(t), normal); });
    if (key == "titleColor") return set(value, Values::color, [&](const Color& c) { button.setTitleColor(c, normal); });
    if (key == "image") return set(value, Values::image, [&](auto image) { button.setImage(image, normal); });
    if (key == "backgroundImage") {
        return set(value, Values::image, [&](auto image) { button.setBackgroundImage(image, normal); });
    }
    // The font takes no control state: it goes to the title label itself, unlike the title and its
    // colour, which are set for the normal state.
    if (key == "font") return set(value, Values::font, [&](const Font& f) { button.titleLabel()->setFont(f); });
    return Applied::UnknownKey;
}

Applied applyActivityIndicator(ActivityIndicator& indicator, std::string_view key, const core::Value& value) {
    if (key == "style") return set(value, indicatorStyle, [&](ActivityIndicatorStyle s) { indicator.setStyle(s); });
    if (key == "hidesWhenStopped") {
        return set(value, Values::boolean, [&](bool b) { indicator.setHidesWhenStopped(b); });
    }
    if (key == "animating") {
        return set(value, Values::boolean, [&](bool b) { b ? indicator.startAnimating() : indicator.stopAnimating(); });
    }
    return Applied::UnknownKey;
}

// A class's keys reach only views of that class, whatever a registration names as its base.
template <class T>
ViewClassRegistry::Apply applier(Applied (*apply)(T&, std::string_view, const core::Value&)) {
    // The lambda holds just a function pointer, so it can be copied and kept with the table. A
    // view of the wrong type answers UnknownKey, not BadValue, so the walk goes on to the base.
    return [apply](View& view, std::string_view key, const core::Value& value) {
        auto* typed = dynamic_cast<T*>(&view);
        return typed ? apply(*typed, key, value) : Applied::UnknownKey;
    };
}

// Needs a T that can be constructed from a frame alone; a class built another way supplies its own
// lambda, as "ActivityIndicator" does.
template <class T>
ViewClassRegistry::Make maker() {
    return [](const Rect& frame) -> std::shared_ptr<View> { return std::make_shared<T>(frame); };
}

// Built on the first call, so a registration made during static initialisation still finds the
// built-in classes in place. `std::less<>` lets a string_view be looked up without making a
// string. "View" has an empty base, which is what ends the walk.
std::map<std::string, ViewClassRegistry::ViewClass, std::less<>>& classes() {
    static std::map<std::string, ViewClassRegistry::ViewClass, std::less<>> registered{
        {"View", {maker<View>(), nullptr, ""}},
        {"ScrollView", {maker<ScrollView>(), applier(applyScrollView), "View"}},
        {"Control", {maker<Control>(), applier(applyControl), "View"}},
        {"Label", {maker<Label>(), applier(applyLabel), "View"}},
        {"ImageView", {maker<ImageView>(), applier(applyImageView), "View"}},
        {"Button", {maker<Button>(), applier(applyButton), "Control"}},
        {"ActivityIndicator",
         {[](const Rect& frame) -> std::shared_ptr<View> {
              auto indicator = ActivityIndicator::create();
              indicator->setFrame(frame);
              return indicator;
          },
          applier(applyActivityIndicator), "View"}},
    };
    return registered;
}

}  // namespace

// Built-in names are ordinary entries, so they can be replaced too. The whole entry is replaced:
// if the new one has an empty `apply`, the keys of the old one are gone unless its base knows
// them.
void ViewClassRegistry::registerClass(std::string name, ViewClass viewClass) {
    classes()[std::move(name)] = std::move(viewClass);
}

bool ViewClassRegistry::isRegistered(std::string_view name) { return classes().find(name) != classes().end(); }

std::shared_ptr<View> ViewClassRegistry::make(std::string_view name, const Rect& frame) {
    auto it = classes().find(name);
    // An entry with an empty `make` also gives nullptr, so a true `isRegistered` does not promise
    // a view.
    if (it == classes().end() || !it->second.make) return nullptr;
    return it->second.make(frame);
}

Applied ViewClassRegistry::apply(std::string_view name, View& view, std::string_view key, const core::Value& value) {
    // Bounded, so that classes naming each other as bases cannot loop.
    for (std::size_t step = 0; step < classes().size() && !name.empty(); ++step) {
        // For "enabled" on a "Button", step 0 tries Button and gets UnknownKey, and step 1 tries
        // Control, which sets it. A key none of them knows goes through Button, Control and View,
        // whose empty base stops the loop.
        auto it = classes().find(name);
        if (it == classes().end()) break;
        if (it->second.apply) {
            Applied applied = it->second.apply(view, key, value);
            // BadValue ends the walk as well: the class knows the key, so a base with the same key
            // must not get a second try.
            if (applied != Applied::UnknownKey) return applied;
        }
        // `name` now points into the string held by the map entry. That holds up between steps
        // because a map does not move its elements.
        name = it->second.base;
    }
    return Applied::UnknownKey;
}

}  // namespace ui
