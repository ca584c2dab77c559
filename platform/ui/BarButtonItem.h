#pragma once

#include "platform/ui/BarItem.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace ui {

// A button of a navigation bar or a toolbar: a custom view, an image, a title or one of the system's
// items. The bar makes the button that shows it; a custom view is shown as it is, at its own size, and
// takes its touches itself. Its action runs on a tap while it is enabled.
class BarButtonItem : public BarItem, public std::enable_shared_from_this<BarButtonItem> {
public:
    // The platform's values.
    enum class Style { Plain = 0, Bordered = 1, Done = 2 };
    enum class SystemItem {
        Done = 0,
        Cancel = 1,
        Edit = 2,
        Save = 3,
        Add = 4,
        FlexibleSpace = 5,
        FixedSpace = 6,
        Action = 9,
        Refresh = 13,
        Stop = 14,
        Trash = 16,
    };
    using Action = std::function<void(BarButtonItem& sender)>;

    BarButtonItem() = default;
    static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);
    static std::shared_ptr<BarButtonItem> withImage(std::shared_ptr<const Image> image, Style style);
    static std::shared_ptr<BarButtonItem> withTitle(std::string title, Style style);
    // Done, Cancel, Edit and Save carry their titles ("Done", "Cancel", "Edit", "Save").
    static std::shared_ptr<BarButtonItem> withSystemItem(SystemItem item);

    Style style() const { return style_; }
    void setStyle(Style style);
    std::optional<SystemItem> systemItem() const { return systemItem_; }
    bool isSpace() const { return systemItem_ == SystemItem::FlexibleSpace || systemItem_ == SystemItem::FixedSpace; }
    const std::shared_ptr<View>& customView() const { return customView_; }
    void setCustomView(std::shared_ptr<View> view);
    // The width of a fixed space, or of the button when above 0.
    float width() const { return width_; }
    void setWidth(float width);
    const std::optional<Color>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<Color> color);
    // The button's background per state (default bar metrics only).
    void setBackgroundImage(std::shared_ptr<const Image> image, ControlState state);
    std::shared_ptr<const Image> backgroundImage(ControlState state) const;

    // The action runs only while `target` lives.
    void setTarget(std::weak_ptr<const void> target, Action action);
    template <class T>
    void setTarget(const std::shared_ptr<T>& target, void (T::*method)()) {
        std::weak_ptr<T> weak = target;
        setTarget(weak, [weak, method](BarButtonItem&) {
            if (auto t = weak.lock()) (t.get()->*method)();
        });
    }
    // An action without a target: it always runs.
    void setAction(Action action);
    bool hasAction() const { return bool(action_); }

    // What a tap does: the action, when the item is enabled and its target (if it has one) lives. The
    // item stays alive until the action has returned, whatever the action does with it.
    void sendAction();

private:
    Style style_ = Style::Plain;
    std::optional<SystemItem> systemItem_;
    std::shared_ptr<View> customView_;
    float width_ = 0;
    std::optional<Color> tintColor_;
    std::map<unsigned, std::shared_ptr<const Image>> backgroundImages_;
    std::weak_ptr<const void> target_;
    bool hasTarget_ = false;
    Action action_;
};

}  // namespace ui
