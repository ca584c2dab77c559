#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class AlertViewDelegate;
class Button;

// A box in the middle of the key window over a dimmed backdrop: a title, a message, then its buttons,
// side by side when there are two and one under the other otherwise. The alert is the box itself, so a
// view added to it (a text field) is placed in the box's coordinates. Buttons are numbered in the
// platform's order: the cancel button first, then the other buttons as given. While shown, the backdrop
// is a subview of the window and holds the alert, which keeps it alive until it is dismissed.
class AlertView : public View {
public:
    static constexpr float kWidth = 284;
    static constexpr float kMargin = 12;        // from the box's sides to the title and the message
    static constexpr float kButtonHeight = 43;
    static constexpr float kButtonMargin = 11;  // from the box's sides to the buttons
    static constexpr float kSpacing = 8;
    static constexpr core::TimeInterval kAnimationDuration = 0.2;

    AlertView(std::optional<std::string> title, std::optional<std::string> message,
              std::weak_ptr<AlertViewDelegate> delegate, std::optional<std::string> cancelButtonTitle,
              std::vector<std::string> otherButtonTitles);
    static std::shared_ptr<AlertView> create(std::optional<std::string> title, std::optional<std::string> message,
                                             std::weak_ptr<AlertViewDelegate> delegate,
                                             std::optional<std::string> cancelButtonTitle,
                                             std::vector<std::string> otherButtonTitles) {
        return std::make_shared<AlertView>(std::move(title), std::move(message), std::move(delegate),
                                           std::move(cancelButtonTitle), std::move(otherButtonTitles));
    }
    ~AlertView() override;
    std::string_view className() const override { return "AlertView"; }

    const std::optional<std::string>& title() const { return title_; }
    const std::optional<std::string>& message() const { return message_; }
    std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { delegate_ = std::move(delegate); }

    int numberOfButtons() const { return int(titles_.size()); }
    // Empty for an index that names no button.
    std::string buttonTitleAtIndex(int buttonIndex) const;
    // -1 when the alert has none.
    int cancelButtonIndex() const { return cancelIndex_; }
    int firstOtherButtonIndex() const;
    // The button view of an index, once the alert has been shown; else nullptr.
    std::shared_ptr<Button> buttonAtIndex(int buttonIndex) const;

    // Over the application's key window, in its middle. Refused while shown or without a key window.
    void show();
    bool isVisible() const { return visible_; }
    // As a tap on the button would, without telling clickedButtonAtIndex. A text field inside the alert
    // lets the keyboard go at once.
    void dismissWithClickedButtonIndex(int buttonIndex, bool animated);

    // The box's height for its title, message and buttons.
    float boxHeight() const;

protected:
    void layoutSubviews() override;

private:
    void build();
    void buttonTapped(int buttonIndex);
    void releaseKeyboard();
    float textHeight(const std::shared_ptr<Label>& label) const;

    std::optional<std::string> title_, message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    std::vector<std::string> titles_;
    int cancelIndex_ = -1;
    std::shared_ptr<Label> titleLabel_, messageLabel_;
    std::vector<std::shared_ptr<Button>> buttons_;
    std::weak_ptr<View> backdrop_;
    bool built_ = false;
    bool visible_ = false;
};

}  // namespace ui
