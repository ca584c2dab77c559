#pragma once

#include "platform/core/Clock.h"
#include "platform/ui/Color.h"
#include "platform/ui/Control.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <string_view>

namespace ui {

class Button;
class ImageView;
class SearchBarDelegate;
class TextField;

// A bar holding one line of search text in a rounded text field, with an optional Cancel button at its
// right. A tap on the field makes the field the window's first responder, so that typing goes to it, and
// the Return key is the Search key. Its subviews, back to front: the background view, the field, the
// Cancel button; all three exist from the start, the button hidden until it is shown.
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

    const std::string& text() const;
    // Tells the delegate nothing.
    void setText(std::string text);
    // Shown in grey while the text is empty.
    const std::string& placeholder() const;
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
    // The field the text is typed into.
    const std::shared_ptr<TextField>& searchField() const { return field_; }

    // --- editing: the field's, the delegate told of its beginning and end
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;
    // Lets the keyboard go; the force is for views that could refuse, which this one never does.
    bool endEditing(bool force);
    // Escape in the field is a tap on Cancel while the button shows.
    bool cancelOperation() override;

protected:
    void layoutSubviews() override;

private:
    void build();
    Rect fieldFrame(bool withCancelButton) const;
    Rect cancelButtonFrame() const;
    // From the field's and the button's actions.
    void fieldEvent(ControlEvent event);
    void cancelTapped();

    std::weak_ptr<SearchBarDelegate> delegate_;
    Color tintColor_;
    AutocorrectionType autocorrectionType_ = AutocorrectionType::Default;
    bool showsCancelButton_ = false;
    std::shared_ptr<ImageView> backgroundView_;
    std::shared_ptr<TextField> field_;
    std::shared_ptr<Button> cancelButton_;
    // The field's and the button's target: controls hold their targets weakly. It lives exactly as long
    // as the bar.
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

}  // namespace ui
