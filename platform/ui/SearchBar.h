#pragma once

#include "platform/core/Clock.h"
#include "platform/ui/Color.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <string_view>

namespace ui {

class Button;
class ImageView;
class Label;
class SearchBarDelegate;

// A bar holding one line of search text in a rounded field, with an optional Cancel button at its right.
// A tap on the field makes the bar the window's first responder, so that typing goes to it: text is
// added, Backspace deletes the last character, and Return is the Search key (it adds nothing). Its
// subviews, back to front: the background view, the field, the Cancel button; all three exist from the
// start, the button hidden until it is shown.
class SearchBar : public View {
public:
    enum class AutocorrectionType { Default, No, Yes };

    static constexpr float kFieldInset = 5;
    static constexpr float kFieldHeight = 30;
    static constexpr float kCancelButtonWidth = 60;
    static constexpr core::TimeInterval kAnimationDuration = 0.25;
    static constexpr const char* kCancelTitle = "Cancel";

private:
    struct Key {};

public:
    // Made with create() only: a view takes subviews once a shared_ptr owns it.
    static std::shared_ptr<SearchBar> create(const Rect& frame);
    SearchBar(Key, const Rect& frame);
    ~SearchBar() override;
    std::string_view className() const override { return "SearchBar"; }

    std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SearchBarDelegate> delegate) { delegate_ = std::move(delegate); }

    const std::string& text() const { return text_; }
    // Tells the delegate nothing.
    void setText(std::string text);
    // Shown in grey while the text is empty.
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder);

    // Fills the background view's background (under any image it is given).
    Color tintColor() const { return tintColor_; }
    void setTintColor(const Color& color);
    AutocorrectionType autocorrectionType() const { return autocorrectionType_; }
    void setAutocorrectionType(AutocorrectionType type) { autocorrectionType_ = type; }

    bool showsCancelButton() const { return showsCancelButton_; }
    // The field narrows to make room for the button, or widens over its place; animated, the button
    // fades in or out over kAnimationDuration.
    void setShowsCancelButton(bool shows, bool animated);
    // The Cancel button, for styling; a tap on it tells the delegate. Hidden while not shown.
    const std::shared_ptr<Button>& cancelButton() const { return cancelButton_; }
    // Behind the field, over the whole bar (the "_background" of the bar).
    const std::shared_ptr<ImageView>& backgroundView() const { return backgroundView_; }
    // The rounded field and the label in it that shows the text or the placeholder.
    const std::shared_ptr<View>& searchField() const { return field_; }
    const std::shared_ptr<Label>& textLabel() const { return textLabel_; }

    // --- editing
    // Only in a window. Tells the delegate when editing begins.
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;
    // Gives up the first responder; the force is for views that could refuse, which this one never does.
    bool endEditing(bool force);

    void insertText(std::string_view text) override;
    void deleteBackward() override;
    void touchesEnded(const TouchSet& touches) override;

protected:
    void layoutSubviews() override;

private:
    void build();
    Rect fieldFrame(bool withCancelButton) const;
    Rect cancelButtonFrame() const;
    void showText();
    void cancelTapped();
    void textChanged();

    std::weak_ptr<SearchBarDelegate> delegate_;
    std::string text_;
    std::string placeholder_;
    Color tintColor_;
    AutocorrectionType autocorrectionType_ = AutocorrectionType::Default;
    bool showsCancelButton_ = false;
    std::shared_ptr<ImageView> backgroundView_;
    std::shared_ptr<View> field_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<View> caret_;
    std::shared_ptr<Button> cancelButton_;
    // The button's target: the button holds its targets weakly, and the constructor has no shared_ptr
    // to the bar yet. It lives exactly as long as the bar.
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

}  // namespace ui
