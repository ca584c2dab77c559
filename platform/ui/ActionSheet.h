#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class ActionSheetDelegate;
class Button;

// A choice of actions that slides up from the bottom of a view over a dimmed backdrop: a title, then
// one button per action. Buttons are numbered in the platform's order: the destructive button first,
// then the other buttons as given, the cancel button last. While shown, the sheet is a subview of the
// view it is shown in, which keeps it alive until it is dismissed.
class ActionSheet : public View {
public:
    // The platform's values.
    enum class Style { Automatic = -1, Default = 0, BlackOpaque = 1, BlackTranslucent = 2 };

    static constexpr float kButtonHeight = 44;
    static constexpr float kSpacing = 8;
    static constexpr float kMargin = 20;
    static constexpr core::TimeInterval kAnimationDuration = 0.3;

    ActionSheet(std::optional<std::string> title, std::weak_ptr<ActionSheetDelegate> delegate,
                std::optional<std::string> cancelButtonTitle, std::optional<std::string> destructiveButtonTitle,
                std::vector<std::string> otherButtonTitles);
    static std::shared_ptr<ActionSheet> create(std::optional<std::string> title,
                                               std::weak_ptr<ActionSheetDelegate> delegate,
                                               std::optional<std::string> cancelButtonTitle,
                                               std::optional<std::string> destructiveButtonTitle,
                                               std::vector<std::string> otherButtonTitles) {
        return std::make_shared<ActionSheet>(std::move(title), std::move(delegate), std::move(cancelButtonTitle),
                                             std::move(destructiveButtonTitle), std::move(otherButtonTitles));
    }
    ~ActionSheet() override;
    std::string_view className() const override { return "ActionSheet"; }

    const std::optional<std::string>& title() const { return title_; }
    std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ActionSheetDelegate> delegate) { delegate_ = std::move(delegate); }
    Style actionSheetStyle() const { return style_; }
    void setActionSheetStyle(Style style);

    int numberOfButtons() const { return int(titles_.size()); }
    // Empty for an index that names no button.
    std::string buttonTitleAtIndex(int buttonIndex) const;
    // -1 when the sheet has none.
    int cancelButtonIndex() const { return cancelIndex_; }
    int destructiveButtonIndex() const { return destructiveIndex_; }
    // The button view of an index, once the sheet has been shown; else nullptr.
    std::shared_ptr<Button> buttonAtIndex(int buttonIndex) const;

    // Covers `view`'s bounds and slides the buttons up from its bottom edge. Refused while shown.
    void showInView(const std::shared_ptr<View>& view);
    bool isVisible() const { return visible_; }
    // As a tap on the button would, without telling clickedButtonAtIndex.
    void dismissWithClickedButtonIndex(int buttonIndex, bool animated);

protected:
    void layoutSubviews() override;

private:
    void build();
    float panelHeight() const;
    void buttonTapped(int buttonIndex);

    std::optional<std::string> title_;
    std::weak_ptr<ActionSheetDelegate> delegate_;
    std::vector<std::string> titles_;
    int cancelIndex_ = -1;
    int destructiveIndex_ = -1;
    Style style_ = Style::Automatic;
    std::shared_ptr<View> panel_;
    std::shared_ptr<Label> titleLabel_;
    std::vector<std::shared_ptr<Button>> buttons_;
    bool visible_ = false;
};

}  // namespace ui
