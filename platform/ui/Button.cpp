/*
 * Shows a background, an image and a title that depend on the control's state. Setters store
 * content per state and call update(), which brings the part views in line through syncParts() and
 * asks for a layout; layoutSubviews() syncs again and positions them with place(). Part views are
 * made on first need and then kept, stacked background, image, title. Subviews can join only once
 * a shared_ptr owns the button, so content set in a constructor waits for a later sync.
 */
#include "platform/ui/Button.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/detail/ButtonImageView.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

using Adjustment = detail::ButtonImageView::Adjustment;

// Shared by the title label and by titleSize() when there is no label yet, so that both measure
// alike.
constexpr float kTitleFontSize = 15;
constexpr float kDisclosureSize = 29;

// States combine as bits, so this is true for Highlighted alone as well as for Highlighted with
// Selected.
bool has(ControlState state, ControlState flag) { return any(state & flag); }

// The round blue button with a white chevron of a table row's detail accessory, drawn once per scale.
std::shared_ptr<const Image> disclosureImage() {
    // One image is cached, for the last scale asked for. When the scale changes a new one replaces
    // it, while buttons already holding the old one keep it alive.
    static std::shared_ptr<const Image> image;
    static float madeFor = 0;
    float scale = Image::preferredScale();
    if (image && madeFor == scale) return image;
    const float d = kDisclosureSize;
    GraphicsContext context({d, d}, scale);
    // A corner radius of half the side makes a circle. The white disc is 27 points wide and the
    // blue one 23, which leaves a white ring of 2 points.
    context.fillRounded({1, 1, d - 2, d - 2}, (d - 2) / 2, Color::whiteColor());
    context.fillRounded({3, 3, d - 6, d - 6}, (d - 6) / 2, Color::rgba(0.14f, 0.44f, 0.86f));
    // The two strokes meet at the chevron's tip, at about (17.4, 14.5).
    context.strokeLine({d * 0.42f, d * 0.3f}, {d * 0.6f, d * 0.5f}, 3, Color::whiteColor());
    context.strokeLine({d * 0.6f, d * 0.5f}, {d * 0.42f, d * 0.7f}, 3, Color::whiteColor());
    image = context.makeImage();
    madeFor = scale;
    return image;
}

}  // namespace

Button::Button(const Rect& frame) : Control(frame) {}

Button::Button(Type type, const Rect& frame) : Control(frame), type_(type) {
    if (type_ == Type::DetailDisclosure) {
        contentFor(ControlState::Normal).image = disclosureImage();
        // Only an empty size is replaced by the fitting one; a size given by the caller stays.
        if (frame.size == Size{}) sizeToFit();
    }
}

// --- per-state content

template <class T>
T Button::lookUp(T Content::*field, ControlState state) const {
    // Tries the exact combination of states, then Normal; nothing in between. An image set for
    // Selected is therefore not found for Selected with Highlighted. An entry whose field is empty
    // also falls through to Normal.
    for (ControlState s : {state, ControlState::Normal}) {
        auto it = content_.find(unsigned(s));
        if (it != content_.end() && it->second.*field) return it->second.*field;
    }
    return T{};
}

// Whether the exact state has a value itself, without the fallback; syncParts() uses it to tell a
// borrowed Normal image from one made for the state.
template <class T>
bool Button::hasOwn(T Content::*field, ControlState state) const {
    auto it = content_.find(unsigned(state));
    return it != content_.end() && bool(it->second.*field);
}

void Button::setImage(std::shared_ptr<const Image> image, ControlState state) {
    contentFor(state).image = std::move(image);
    update();
}

void Button::setBackgroundImage(std::shared_ptr<const Image> image, ControlState state) {
    contentFor(state).backgroundImage = std::move(image);
    update();
}

// No value takes the state's title out, so Normal's shows again. An empty string is a value: it
// hides Normal's title.
void Button::setTitle(std::optional<std::string> title, ControlState state) {
    contentFor(state).title = std::move(title);
    update();
}

void Button::setTitleColor(std::optional<Color> color, ControlState state) {
    contentFor(state).titleColor = std::move(color);
    update();
}

void Button::setTitleShadowColor(std::optional<Color> color, ControlState state) {
    contentFor(state).titleShadowColor = std::move(color);
    update();
}

std::shared_ptr<const Image> Button::imageForState(ControlState state) const { return lookUp(&Content::image, state); }

std::shared_ptr<const Image> Button::backgroundImageForState(ControlState state) const {
    return lookUp(&Content::backgroundImage, state);
}

std::optional<std::string> Button::titleForState(ControlState state) const { return lookUp(&Content::title, state); }

Color Button::titleColorForState(ControlState state) const {
    return lookUp(&Content::titleColor, state).value_or(Color::whiteColor());
}

Color Button::titleShadowColorForState(ControlState state) const {
    return lookUp(&Content::titleShadowColor, state).value_or(Color::clear());
}

void Button::setAdjustsImageWhenHighlighted(bool adjusts) {
    adjustsImageWhenHighlighted_ = adjusts;
    update();
}

void Button::setAdjustsImageWhenDisabled(bool adjusts) {
    adjustsImageWhenDisabled_ = adjusts;
    update();
}

void Button::setContentEdgeInsets(EdgeInsets insets) {
    // Insets move the parts but do not change what they show, so a layout is enough.
    contentEdgeInsets_ = insets;
    setNeedsLayout();
}

void Button::stateDidChange() { update(); }

// --- the parts

void Button::insertPart(const std::shared_ptr<View>& part, std::initializer_list<const View*> below) {
    // Until a shared_ptr holds the button (a subclass's constructor asking for its title label), the part
    // would not know the button as its superview: syncParts puts it in once one does.
    if (weak_from_this().expired() || part->superview().get() == this) return;
    // The last non-null view in the list wins. For the title that is the image view, else the
    // background view; with neither, the part goes in at the very back. The stacking thus holds in
    // whatever order the parts are made.
    const View* under = nullptr;
    for (const View* v : below) {
        if (v) under = v;
    }
    if (under) {
        insertSubviewAbove(part, under);
    } else {
        insertSubview(part, 0);
    }
}

void Button::ensureBackgroundView() {
    if (backgroundView_) return;
    backgroundView_ = std::make_shared<detail::ButtonImageView>();
    insertPart(backgroundView_, {});
}

void Button::ensureImageView() {
    if (imageView_) return;
    imageView_ = std::make_shared<detail::ButtonImageView>();
    insertPart(imageView_, {backgroundView_.get()});
}

void Button::ensureTitleLabel() {
    if (titleLabel_) return;
    titleLabel_ = Label::create();
    titleLabel_->setBackgroundColor(Color::clear());
    titleLabel_->setFont(Font::boldSystemFont(kTitleFontSize));
    titleLabel_->setLineBreakMode(LineBreakMode::MiddleTruncation);
    insertPart(titleLabel_, {backgroundView_.get(), imageView_.get()});
}

// Makes the view even when there is no image, so the caller gets a view that later images will
// appear in.
std::shared_ptr<ImageView> Button::imageView() {
    ensureImageView();
    update();
    return imageView_;
}

std::shared_ptr<Label> Button::titleLabel() {
    ensureTitleLabel();
    update();  // and a new layout: the caller may change the label's font
    return titleLabel_;
}

void Button::update() {
    syncParts();
    setNeedsLayout();
}

void Button::syncParts() {
    // Subviews can be added only once the button lives in its shared_ptr; until then its first layout
    // does this.
    if (weak_from_this().expired()) return;
    // Puts in parts that were made before a shared_ptr owned the button. The order matters,
    // because each part is placed relative to the earlier ones.
    if (backgroundView_) insertPart(backgroundView_, {});
    if (imageView_) insertPart(imageView_, {backgroundView_.get()});
    if (titleLabel_) insertPart(titleLabel_, {backgroundView_.get(), imageView_.get()});
    ControlState s = state();
    // An image borrowed from Normal is darkened or lightened to show the state, while one set for
    // exactly this state is shown as it is. Highlighted is tested first, so it wins when both
    // flags are set and both adjustments apply.
    auto adjustment = [&](auto field) {
        if (has(s, ControlState::Highlighted) && adjustsImageWhenHighlighted_ && !hasOwn(field, s)) {
            return Adjustment::Darker;
        }
        if (has(s, ControlState::Disabled) && adjustsImageWhenDisabled_ && !hasOwn(field, s)) {
            return Adjustment::Lighter;
        }
        return Adjustment::None;
    };
    // A view that exists is updated even without an image, so that an old picture is cleared
    // rather than left standing.
    if (auto background = currentBackgroundImage(); background || backgroundView_) {
        ensureBackgroundView();
        backgroundView_->setImage(std::move(background));
        backgroundView_->setAdjustment(adjustment(&Content::backgroundImage));
    }
    if (auto image = currentImage(); image || imageView_) {
        ensureImageView();
        imageView_->setImage(std::move(image));
        imageView_->setAdjustment(adjustment(&Content::image));
    }
    if (auto title = currentTitle(); title || titleLabel_) {
        ensureTitleLabel();
        titleLabel_->setText(title.value_or(std::string()));
        titleLabel_->setTextColor(currentTitleColor());
        titleLabel_->setShadowColor(currentTitleShadowColor());
    }
}

// --- layout

Size Button::titleSize(Size limit) const {
    auto title = currentTitle();
    if (!title || title->empty()) return {};
    // The label may carry another font, so it does the measuring when it exists. Otherwise the
    // default font measures without regard to the limit, and place() cuts the result down.
    if (titleLabel_) return titleLabel_->sizeThatFits(limit);
    return Font::boldSystemFont(kTitleFontSize).measure(*title);
}

// Centres image and title as one row inside the insets, each centred vertically on its own. With
// bounds of 100 x 40, no insets, a 20 x 20 image and a 50 x 18 title, x is 15: the image gets {15,
// 10, 20, 20} and the title {35, 11, 50, 18}.
Button::Placement Button::place(const Rect& bounds) const {
    Rect content = bounds.inset(contentEdgeInsets_);
    // Insets larger than the bounds would give negative room, so it stops at 0.
    float width = std::max(0.0f, content.width()), height = std::max(0.0f, content.height());
    auto image = currentImage();
    Size imageSize = image ? image->size() : Size{};
    // A part larger than the room is squeezed into it; the title gets what the image leaves.
    imageSize = {std::min(imageSize.width, width), std::min(imageSize.height, height)};
    Size title = titleSize({width - imageSize.width, height});
    title = {std::min(title.width, width - imageSize.width), std::min(title.height, height)};
    // Whole points, so that images land on pixels.
    float x = content.x() + std::floor((width - imageSize.width - title.width) / 2);
    auto top = [&](float h) { return content.y() + std::floor((height - h) / 2); };
    return {{x, top(imageSize.height), imageSize.width, imageSize.height},
            {x + imageSize.width, top(title.height), title.width, title.height}};
}

Rect Button::imageRectForBounds(const Rect& bounds) const { return place(bounds).image; }

Rect Button::titleRectForBounds(const Rect& bounds) const { return place(bounds).title; }

void Button::layoutSubviews() {
    // Has to come before place(), since it may create the title label that the title is then
    // measured with.
    syncParts();
    Rect b = bounds();
    Placement placement = place(b);
    // The background fills the whole bounds, insets included, and shrinks to nothing when the
    // current state has no background image.
    if (backgroundView_) backgroundView_->setFrame(backgroundView_->image() ? b : Rect{});
    if (imageView_) imageView_->setFrame(placement.image);
    if (titleLabel_) titleLabel_->setFrame(placement.title);
}

Size Button::sizeThatFits(Size) const {
    auto image = currentImage();
    Size imageSize = image ? image->size() : Size{};
    Size title = titleSize({Font::unbounded, Font::unbounded});
    Size fits{imageSize.width + title.width + contentEdgeInsets_.left + contentEdgeInsets_.right,
              std::max(imageSize.height, title.height) + contentEdgeInsets_.top + contentEdgeInsets_.bottom};
    // The background sets a minimum size and the insets are not added to it: content of 70 x 20 on
    // a 90 x 30 background gives 90 x 30.
    if (auto background = currentBackgroundImage()) {
        fits = {std::max(fits.width, background->size().width), std::max(fits.height, background->size().height)};
    }
    return fits;
}

}  // namespace ui
