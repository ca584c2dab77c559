#pragma once

#include "platform/ui/Control.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ui {

class ImageView;
class Label;

namespace detail {
class ButtonImageView;
}

// A push button: per state a background image (stretched over the bounds, caps kept), an image and a
// title, the image and the title side by side and centred in the bounds less contentEdgeInsets.
//
// State look-up is the platform's: the value set for exactly the current state, else the one for
// Normal. So a selected button that is pressed (Selected | Highlighted) shows its Normal image unless an
// image was set for Selected | Highlighted. Without a highlighted image of its own, a highlighted button
// draws its images darker (adjustsImageWhenHighlighted), and a disabled one draws them lighter.
//
// The background, the image view and the title label are subviews, made when first needed, back to front.
class Button : public Control {
public:
    // The platform's values. Custom is all the program draws itself; DetailDisclosure is the round blue
    // button of a table row.
    enum class Type { Custom = 0, DetailDisclosure = 2 };

    explicit Button(const Rect& frame = {});
    Button(Type type, const Rect& frame);
    static std::shared_ptr<Button> create(const Rect& frame = {}) { return std::make_shared<Button>(frame); }
    static std::shared_ptr<Button> create(Type type, const Rect& frame = {}) {
        return std::make_shared<Button>(type, frame);
    }
    std::string_view className() const override { return "Button"; }
    Type buttonType() const { return type_; }

    // Setting nothing (a null image, no title or colour) for a state lets it fall back to Normal again.
    void setImage(std::shared_ptr<const Image> image, ControlState state);
    void setBackgroundImage(std::shared_ptr<const Image> image, ControlState state);
    void setTitle(std::optional<std::string> title, ControlState state);
    void setTitleColor(std::optional<Color> color, ControlState state);
    void setTitleShadowColor(std::optional<Color> color, ControlState state);

    // What a state shows, after the fall-back to Normal.
    std::shared_ptr<const Image> imageForState(ControlState state) const;
    std::shared_ptr<const Image> backgroundImageForState(ControlState state) const;
    std::optional<std::string> titleForState(ControlState state) const;
    Color titleColorForState(ControlState state) const;        // white when none is set
    Color titleShadowColorForState(ControlState state) const;  // clear (no shadow) when none is set

    std::shared_ptr<const Image> currentImage() const { return imageForState(state()); }
    std::shared_ptr<const Image> currentBackgroundImage() const { return backgroundImageForState(state()); }
    std::optional<std::string> currentTitle() const { return titleForState(state()); }
    Color currentTitleColor() const { return titleColorForState(state()); }
    Color currentTitleShadowColor() const { return titleShadowColorForState(state()); }

    // Made on first use. The title label draws on a clear background in the bold system font of 15
    // points, one line, truncated in the middle; its font and shadow offset may be changed.
    std::shared_ptr<ImageView> imageView();
    std::shared_ptr<Label> titleLabel();

    bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool adjusts);
    bool adjustsImageWhenDisabled() const { return adjustsImageWhenDisabled_; }
    void setAdjustsImageWhenDisabled(bool adjusts);

    EdgeInsets contentEdgeInsets() const { return contentEdgeInsets_; }
    void setContentEdgeInsets(EdgeInsets insets);

    // Where the parts go for `bounds`, as the layout places them.
    Rect imageRectForBounds(const Rect& bounds) const;
    Rect titleRectForBounds(const Rect& bounds) const;
    // Image and title with the insets, and at least the background image's size.
    Size sizeThatFits(Size size) const override;

protected:
    void layoutSubviews() override;
    void stateDidChange() override;

private:
    struct Content {
        std::shared_ptr<const Image> image, backgroundImage;
        std::optional<std::string> title;
        std::optional<Color> titleColor, titleShadowColor;
    };
    struct Placement {
        Rect image, title;
    };
    // The state's own value when it has one set, else Normal's, else nothing.
    template <class T>
    T lookUp(T Content::*field, ControlState state) const;
    template <class T>
    bool hasOwn(T Content::*field, ControlState state) const;
    Content& contentFor(ControlState state) { return content_[unsigned(state)]; }
    Size titleSize(Size limit) const;
    Placement place(const Rect& bounds) const;
    void ensureBackgroundView();
    void ensureImageView();
    void ensureTitleLabel();
    void insertPart(const std::shared_ptr<View>& part, std::initializer_list<const View*> below);
    // Brings the subviews in line with the current state, and lays them out again.
    void update();
    void syncParts();

    Type type_ = Type::Custom;
    std::map<unsigned, Content> content_;
    std::shared_ptr<detail::ButtonImageView> backgroundView_, imageView_;
    std::shared_ptr<Label> titleLabel_;
    EdgeInsets contentEdgeInsets_;
    bool adjustsImageWhenHighlighted_ = true;
    bool adjustsImageWhenDisabled_ = true;
};

}  // namespace ui
