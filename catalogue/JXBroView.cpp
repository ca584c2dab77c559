#include "catalogue/JXBroView.h"

#include "catalogue/JXCollectionViewGeometry.h"
#include "catalogue/VQFavorites.h"
#include "platform/kit/ImageLoader.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cmath>

namespace {

constexpr float kUnboundedHeight = 2147483648.0f;  // 2^31

ui::Font captionFont() { return ui::Font::named("HelveticaNeue", 10); }

// The thumbnail keeps the aspect 160 wide to 140 high, rounded down to a whole point; the quotients are
// single precision on purpose, so that widths such as 72 give 62 and not 63.
float thumbnailHeight(float width) { return std::floor(140.0f / (160.0f / width)); }

// A title is text; a number from a careless catalogue shows as its digits; anything else is no title.
std::string captionText(const core::Value& item) {
    const core::Value& title = item["title"];
    if (title.isText()) return title.text();
    if (title.isInteger() || title.isReal()) return title.description();
    return {};
}

// "%@" of the value; a missing or null value shows nothing rather than a placeholder word.
std::string formatted(const core::Value& value) { return value.isNull() ? std::string() : value.description(); }

std::shared_ptr<ui::Label> attributeLabel() {
    auto label = ui::Label::create();
    label->setFont(captionFont());
    label->setNumberOfLines(0);
    label->setTextColor(ui::Color::white(2.0f / 3));  // light grey
    label->setBackgroundColor(ui::Color::clear());
    return label;
}

}  // namespace

std::shared_ptr<JXBroView> JXBroView::create(const ui::Rect& frame) { return make<JXBroView>(frame); }

void JXBroView::build() {
    JXCollectionViewCell::build();
    setBackgroundColor(ui::Color::clear());

    seperator_ = ui::View::create();
    seperator_->setBackgroundColor(ui::Color::patternImageNamed("GridAttributeSeparator.png"));
    seperator_->setClipsToBounds(true);
    addSubview(seperator_);

    captionLabel_ = ui::Label::create();
    captionLabel_->setFont(captionFont());
    captionLabel_->setNumberOfLines(0);
    captionLabel_->setBackgroundColor(ui::Color::clear());
    addSubview(captionLabel_);

    viewsLabel_ = attributeLabel();
    addSubview(viewsLabel_);
    durationLabel_ = attributeLabel();
    addSubview(durationLabel_);

    coverView_ = ui::View::create();
    coverView_->setBackgroundColor(ui::Color::whiteColor());
    addSubview(coverView_);

    favImage_ = ui::Button::create(ui::Button::Type::Custom);
    favImage_->setClipsToBounds(true);
    favImage_->setImage(ui::Image::named("favorites.png"), ui::ControlState::Normal);
    favImage_->setImage(ui::Image::named("favorites-selected.png"), ui::ControlState::Selected);
    favImage_->addTarget(std::static_pointer_cast<JXBroView>(shared_from_this()), &JXBroView::addToFavorites,
                         ui::ControlEvent::TouchUpInside);
    favImage_->setExclusiveTouch(true);
    addSubview(favImage_);  // last, above the others

    setExclusiveTouch(false);
}

void JXBroView::layoutSubviews() {
    JXCollectionViewCell::layoutSubviews();
    float w = width(*this);
    auto& image = *imageView();

    float h = thumbnailHeight(w);
    image.setFrame({0, 0, w, h});

    ui::Size caption = captionLabel_->font().measure(captionLabel_->text(), {w - 8, kUnboundedHeight},
                                                     captionLabel_->lineBreakMode(), 0);
    captionLabel_->setFrame({4, bottom(image), caption.width, caption.height + 8});
    float s = top(*captionLabel_) + height(*captionLabel_) + 2;

    coverView_->setFrame({0, h - 4, width(image), 4});
    seperator_->setFrame({0, s, width(image), 1});
    favImage_->setFrame({0, s, 25, 25});
    viewsLabel_->setFrame({28, s + 7.5f, (w - 30) / 2, 12});
    // As wide as the tile less 30, not half of it: the frame reaches past the tile's right edge, and
    // nothing clips it.
    durationLabel_->setFrame({(w - 30) / 2 + 58, s + 7.5f, w - 30, 12});

    // The card look, set again on every pass: white, rounded, with a soft shadow.
    ui::Layer& card = layer();
    card.setCornerRadius(3);
    card.setMasksToBounds(false);
    card.setShadowOffset({-2, 1});
    card.setShadowRadius(3);
    card.setShadowOpacity(0.5f);
    card.setBackgroundColor(ui::Color::whiteColor());
}

float JXBroView::heightForViewWithObject(const core::Value& object, float columnWidth) {
    float u = columnWidth - 8;
    float h = thumbnailHeight(u);
    std::string title = captionText(object);
    float t = title.empty() ? 0
                            : captionFont().measure(title, {u, kUnboundedHeight}, ui::LineBreakMode::WordWrap, 0).height;
    return h + 4 + t + 16 - 2 + 24;
}

void JXBroView::fillViewWithObject(const core::Value& object) {
    JXCollectionViewCell::fillViewWithObject(object);
    // No placeholder: the thumbnail is empty until the image arrives, unless it is in the memory cache. An
    // "img" that is no text is no address, and leaves it empty.
    const core::Value& img = object["img"];
    kit::ImageLoader::shared().setImage(imageView(), img.isText() ? std::string_view(img.text()) : std::string_view());
    captionLabel_->setText(captionText(object));
    viewsLabel_->setText(formatted(object["viewnumber"]));
    durationLabel_->setText(formatted(object["duration"]));
    favImage_->setTag(object["VID"].intValue());
    setNeedsLayout();  // the caption decides the attribute row's place
}

void JXBroView::prepareForReuse() {
    JXCollectionViewCell::prepareForReuse();
    imageView()->setImage(nullptr);
    captionLabel_->setText({});
    setNeedsLayout();
}

void JXBroView::addToFavorites() {
    auto keepAlive = shared_from_this();
    VQFavorites::sharedInstance()->toggleFavoritesFromView(favImage_.get(), object().dictionary());
}
