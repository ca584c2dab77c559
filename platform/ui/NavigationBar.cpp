/*
 * Shows the top item of a stack of navigation items as a left view, a title and a right view over
 * a background. Changes to the stack, and change reports from the items on show, lead to
 * showTopItem(), which works out the three views, swaps those that differ and has placeItems()
 * position them. Layout calls placeItems() again for a new size. Drawing is split: the bar runs
 * its own hook, and the background view calls back into drawBackground().
 */
#include "platform/ui/NavigationBar.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/detail/BarButtonView.h"
#include "platform/ui/detail/BarLook.h"
#include "platform/ui/detail/Frames.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// One hook shared by all bars. The local static is created on first use, so it can be set during
// the start-up of other files.
NavigationBar::DrawHook& drawHook() {
    static NavigationBar::DrawHook hook;
    return hook;
}

NavigationBar::DrawBackgroundHook& drawBackgroundHook() {
    static NavigationBar::DrawBackgroundHook hook;
    return hook;
}

// Shows its image when it has one, else runs its bar's background-drawing step.
class NavigationBarBackground : public ImageView {
public:
    using ImageView::ImageView;
    std::string_view className() const override { return "NavigationBarBackground"; }
    void draw(GraphicsContext& context, const Rect& rect) override {
        if (image()) {
            ImageView::draw(context, rect);
        } else if (auto bar = std::dynamic_pointer_cast<NavigationBar>(superview())) {
            // Reached only while the background sits directly in a bar; elsewhere, without an
            // image, it draws nothing.
            bar->drawBackground(context, rect, bar->barStyle());
        }
    }
};

}  // namespace

NavigationBar::NavigationBar(const Rect& frame) : View(frame) {
    // Made at once so that the setters can use it without a null check, though it joins the bar
    // later.
    background_ = std::make_shared<NavigationBarBackground>(Rect{{0, 0}, frame.size});
    background_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    titleLabel_ = Label::create();
    titleLabel_->setBackgroundColor(Color::clear());
    titleLabel_->setFont(Font::boldSystemFont(20));
    titleLabel_->setTextColor(Color::whiteColor());
    titleLabel_->setShadowColor(Color::white(0, 0.5f));
    titleLabel_->setTextAlignment(TextAlignment::Center);
}

// Items may outlive the bar, so the handlers it gave them are taken back.
NavigationBar::~NavigationBar() {
    for (auto& weak : listened_) {
        if (auto item = weak.lock()) item->setChangeHandler(nullptr);
    }
    for (auto& weak : listenedButtons_) {
        if (auto item = weak.lock()) item->setChangeHandler(nullptr);
    }
}

// Not in the constructor: a view has no weak self to give its subviews there.
void NavigationBar::ensureBackground() {
    // Does nothing when the background is already in place or no shared pointer owns the bar yet,
    // so callers may repeat it freely.
    if (background_->superview().get() == this || weak_from_this().expired()) return;
    // Index 0 keeps it behind the item views, even when those were added earlier.
    insertSubview(background_, 0);
}

const std::shared_ptr<ImageView>& NavigationBar::backgroundView() {
    ensureBackground();
    return background_;
}

void NavigationBar::didMoveToSuperview() { ensureBackground(); }

void NavigationBar::setBarStyle(BarStyle style) {
    barStyle_ = style;
    // The other styles leave the flag as it was, so going back to one of them doesn't make the bar
    // opaque.
    if (style == BarStyle::BlackTranslucent) translucent_ = true;
    setNeedsDisplay();
    background_->setNeedsDisplay();
}

void NavigationBar::setTranslucent(bool translucent) {
    translucent_ = translucent;
    background_->setNeedsDisplay();
}

void NavigationBar::setTintColor(std::optional<Color> color) {
    if (color == tintColor_) return;  // a look that sets its tint on every draw changes nothing twice
    tintColor_ = std::move(color);
    for (auto* button : {&leftButton_, &rightButton_}) {
        // Buttons are recoloured in place, which leaves the item views and their handlers as they
        // are.
        if (*button && (*button)->item()) (*button)->configure((*button)->item(), true, tintColor_);
    }
    // The back button takes its tint from configureBack(), which showTopItem() calls.
    if (backButton_ && left_ == backButton_) showTopItem();
    setNeedsDisplay();
    background_->setNeedsDisplay();
}

// --- items

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool) {
    items_ = std::move(items);
    showTopItem();
}

void NavigationBar::pushNavigationItem(std::shared_ptr<NavigationItem> item, bool) {
    if (!item) return;
    items_.push_back(std::move(item));
    showTopItem();
}

std::shared_ptr<NavigationItem> NavigationBar::popNavigationItemAnimated(bool) {
    if (items_.empty()) return nullptr;
    // The last item can be popped too, leaving the bar empty; on an empty bar the result is null.
    auto popped = items_.back();
    items_.pop_back();
    showTopItem();
    return popped;
}

std::shared_ptr<NavigationItem> NavigationBar::topItem() const { return items_.empty() ? nullptr : items_.back(); }

std::shared_ptr<NavigationItem> NavigationBar::backItem() const {
    return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

std::shared_ptr<View> NavigationBar::leftView() const { return left_; }

void NavigationBar::listenTo(const std::shared_ptr<NavigationItem>& item) {
    std::weak_ptr<View> weak = weak_from_this();
    item->setChangeHandler([weak] {
        if (auto self = std::static_pointer_cast<NavigationBar>(weak.lock())) self->showTopItem();
    });
    listened_.push_back(item);
}

// Returns the item's custom view, or else the bar's own button for that side, made once and then
// reused. The handler is set before that choice, so items with a custom view are listened to as
// well.
std::shared_ptr<View> NavigationBar::buttonFor(const std::shared_ptr<BarButtonItem>& item,
                                               std::shared_ptr<detail::BarButtonView>& button) {
    std::weak_ptr<View> weak = weak_from_this();
    item->setChangeHandler([weak] {
        if (auto self = std::static_pointer_cast<NavigationBar>(weak.lock())) self->showTopItem();
    });
    listenedButtons_.push_back(item);
    if (item->customView()) return item->customView();
    if (!button) button = std::make_shared<detail::BarButtonView>();
    button->configure(item, true, tintColor_);
    return button;
}

void NavigationBar::backTapped() {
    // Keeps the bar alive if the action releases its last other owner.
    auto self = weak_from_this().lock();
    // Called through a copy, so the action may replace backAction_ while it runs.
    if (auto action = backAction_) {
        action();
    } else {
        popNavigationItemAnimated(true);
    }
}

// Puts up the views of the top item, keeping the views that stay and the sizes they came with.
void NavigationBar::showTopItem() {
    // Swapping views can release the bar's last outside owner, so it is held until the end.
    auto self = weak_from_this().lock();
    ensureBackground();
    // Old handlers go before new ones are set. An item that stays on show would otherwise lose the
    // handler it had just been given.
    for (auto& weak : listened_) {
        if (auto item = weak.lock()) item->setChangeHandler(nullptr);
    }
    for (auto& weak : listenedButtons_) {
        if (auto item = weak.lock()) item->setChangeHandler(nullptr);
    }
    listened_.clear();
    listenedButtons_.clear();

    std::shared_ptr<View> left, title, right;
    auto top = topItem(), back = backItem();
    if (top) {
        listenTo(top);
        // The back button shows this item's title, so its changes matter as well.
        if (back) listenTo(back);
        if (top->leftBarButtonItem()) {
            left = buttonFor(top->leftBarButtonItem(), leftButton_);
        } else if (back && !top->hidesBackButton()) {
            // With "Home" under "Detail" the button reads "Home", unless Home has a back item of
            // its own, whose title then wins. An empty result falls back to "Back".
            std::string backTitle = back->backBarButtonItem() ? back->backBarButtonItem()->title() : back->title();
            if (backTitle.empty()) backTitle = "Back";
            if (!backButton_) backButton_ = std::make_shared<detail::BarButtonView>();
            std::weak_ptr<View> weak = weak_from_this();
            backButton_->configureBack(backTitle, tintColor_, [weak] {
                if (auto bar = std::static_pointer_cast<NavigationBar>(weak.lock())) bar->backTapped();
            });
            left = backButton_;
        }
        if (top->titleView()) {
            title = top->titleView();
        } else if (!top->title().empty()) {
            titleLabel_->setText(top->title());
            title = titleLabel_;
        }
        if (top->rightBarButtonItem()) right = buttonFor(top->rightBarButtonItem(), rightButton_);
    }

    auto replace = [this](std::shared_ptr<View>& slot, const std::shared_ptr<View>& view, Size& size) {
        // A view that stays keeps its recorded size. Reading the frame again would pick up a width
        // that placeItems() may have narrowed.
        if (slot == view) return;
        // The old view may have been moved to another parent meanwhile, and must not be pulled out
        // of there.
        if (slot && slot->superview().get() == this) slot->removeFromSuperview();
        slot = view;
        if (!view) return;
        // Taken before placeItems() changes the frame.
        size = view->frame().size;
        addSubview(view);
    };
    replace(left_, left, leftSize_);
    replace(title_, title, titleSize_);
    replace(right_, right, rightSize_);
    placeItems();
}

void NavigationBar::layoutSubviews() {
    ensureBackground();
    detail::setFrameIfChanged(*background_, bounds());
    placeItems();
}

void NavigationBar::placeItems() {
    Rect b = bounds();
    // Views the bar makes size themselves; the application's keep the size they came with.
    auto sizeOf = [&](const std::shared_ptr<View>& view, Size recorded) {
        // The label gets the bar's full height and centres its text in it.
        if (view == titleLabel_) return Size{titleLabel_->sizeThatFits(b.size).width, b.height()};
        if (std::dynamic_pointer_cast<detail::BarButtonView>(view)) return view->sizeThatFits(b.size);
        return recorded;
    };
    // Rounded down to whole points: a view 29 high in a bar 44 high lies at 7, not 7.5.
    auto centredY = [&](float height) { return std::floor((b.height() - height) / 2); };
    // These edges enclose the space left for the title, and each side view moves its edge inwards
    // by its width and a margin.
    float leftEdge = kEdgeMargin, rightEdge = b.width() - kEdgeMargin;
    if (left_) {
        Size s = sizeOf(left_, leftSize_);
        detail::setFrameIfChanged(*left_, {leftEdge, centredY(s.height), s.width, s.height});
        leftEdge += s.width + kEdgeMargin;
    }
    if (right_) {
        Size s = sizeOf(right_, rightSize_);
        detail::setFrameIfChanged(*right_, {rightEdge - s.width, centredY(s.height), s.width, s.height});
        rightEdge -= s.width + kEdgeMargin;
    }
    if (title_) {
        Size s = sizeOf(title_, titleSize_);
        // The title gives way to the side views, down to a width of zero when they meet or
        // overlap.
        float width = std::min(s.width, std::max(0.0f, rightEdge - leftEdge));
        float height = std::min(s.height, b.height());
        // Centred in the whole bar, then pushed aside only as far as needed: in a bar 320 wide, a
        // title of 100 with edges at 120 and 315 would start at 110 and moves to 120. The inner
        // max keeps the upper limit from falling below the lower, which std::clamp requires.
        float x = std::clamp((b.width() - width) / 2, leftEdge, std::max(leftEdge, rightEdge - width));
        detail::setFrameIfChanged(*title_, {std::floor(x), centredY(height), width, height});
    }
}

// --- drawing

void NavigationBar::setDrawHook(DrawHook hook) { drawHook() = std::move(hook); }

void NavigationBar::setDrawBackgroundHook(DrawBackgroundHook hook) { drawBackgroundHook() = std::move(hook); }

void NavigationBar::draw(GraphicsContext& context, const Rect& rect) {
    ensureBackground();  // a bar drawn before it was ever put anywhere; its subviews are drawn after it
    // The hook is copied before the call, so it may be replaced while it runs.
    if (auto hook = drawHook()) hook(*this, context, rect);
}

void NavigationBar::drawBackground(GraphicsContext& context, const Rect& rect, BarStyle style) {
    // A hook replaces the standard look entirely. It gets the rect being drawn, whereas the
    // standard look is given the full bounds.
    if (auto hook = drawBackgroundHook()) {
        hook(*this, context, rect, style);
        return;
    }
    detail::BarLook::drawBackground(context, bounds(), style, tintColor_, translucent_);
}

}  // namespace ui
