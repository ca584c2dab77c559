/*
 * Shows items in equal slots, selects one when a touch begins and ends on it, and draws each by
 * its state. rectForItemAtIndex serves both hit testing and drawing, so what is seen and what is
 * touched agree. setItems gives each item a handler that redraws the bar when the item changes.
 * The selected item is either null or one of items_, which setItems and setSelectedItem both
 * maintain.
 */
#include "platform/ui/TabBar.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/TabBarDelegate.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TextStyle.h"
#include "platform/ui/Touch.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

const Color kStandardSelectedTint = Color::rgba(0.2f, 0.6f, 1.0f);
const Color kUnselectedTint = Color::white(0.6f);

// The image's shape filled with `tint`: the tint painted, then kept only where the image has alpha.
void drawTinted(GraphicsContext& context, const Image& image, const Rect& rect, const Color& tint) {
    // Masking with DEST_IN wipes whatever lies under it, so it has to happen in a layer of its
    // own, not on the bar already painted.
    context.beginLayer(1);
    context.fill(rect, tint);
    cairo_set_operator(context.cairo(), CAIRO_OPERATOR_DEST_IN);
    context.drawImage(image, rect);
    cairo_set_operator(context.cairo(), CAIRO_OPERATOR_OVER);
    context.endLayer();
}

// The image at its own size, centred in `area`, scaled down when it does not fit.
Rect imageRect(const Image& image, const Rect& area) {
    Size size = image.size();
    // The 1 keeps small images from being enlarged, and the inner maxima avoid dividing by zero.
    // An image of 60 by 30 in an area of 64 by 20 is drawn at 40 by 20.
    float scale = std::min({1.0f, area.width() / std::max(size.width, 1.0f), area.height() / std::max(size.height, 1.0f)});
    float w = size.width * scale, h = size.height * scale;
    return {std::floor(area.midX() - w / 2), std::floor(area.midY() - h / 2), w, h};
}

}  // namespace

TabBar::TabBar(const Rect& frame) : View(frame) {}

TabBar::~TabBar() {
    // Items are shared and may outlive the bar.
    for (auto& item : items_) item->setChangeHandler(nullptr);
}

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items, bool) {
    // Old handlers go before new ones are set; the other way round, an item in both lists would
    // lose its handler.
    for (auto& item : items_) item->setChangeHandler(nullptr);
    // The loops over items_ dereference without a check, so null entries must not get in.
    std::erase(items, nullptr);
    items_ = std::move(items);
    if (std::find(items_.begin(), items_.end(), selected_) == items_.end()) selected_ = nullptr;
    // A strong pointer would form a cycle, as the bar owns the items and they own their handlers.
    std::weak_ptr<View> weak = weak_from_this();
    for (auto& item : items_) {
        item->setChangeHandler([weak] {
            if (auto self = weak.lock()) self->setNeedsDisplay();
        });
    }
    // pressed_ is an index into the old list, so a press under way is dropped rather than applied
    // to the new one.
    pressing_ = false;
    setNeedsDisplay();
}

// Null clears the selection and an item not in the bar is ignored. The delegate is not told here,
// only after a touch.
void TabBar::setSelectedItem(std::shared_ptr<TabBarItem> item) {
    if (item && std::find(items_.begin(), items_.end(), item) == items_.end()) return;
    if (item == selected_) return;
    selected_ = std::move(item);
    setNeedsDisplay();
}

void TabBar::setTintColor(std::optional<Color> color) {
    tintColor_ = std::move(color);
    setNeedsDisplay();
}

void TabBar::setSelectedImageTintColor(std::optional<Color> color) {
    selectedImageTintColor_ = std::move(color);
    setNeedsDisplay();
}

void TabBar::describeContent(std::string& out) const {
    if (items_.empty()) return;
    out += " titles=(";
    for (std::size_t i = 0; i < items_.size(); ++i) out += (i > 0 ? " \"" : "\"") + items_[i]->title() + '"';
    out += ')';
}

Rect TabBar::rectForItemAtIndex(std::size_t index) const {
    Rect b = bounds();
    if (items_.empty()) return {};
    // Slots share the width up to a maximum; what is left over is split between both sides.
    float slot = std::min(b.width() / float(items_.size()), kMaximumSlotWidth);
    float start = (b.width() - slot * float(items_.size())) / 2;
    return {b.x() + start + slot * float(index), b.y(), slot, b.height()};
}

std::size_t TabBar::indexOfItemAt(Point point) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (rectForItemAtIndex(i).contains(point)) return i;
    }
    // The item count stands for no item, which touchesBegan relies on.
    return items_.size();
}

// --- touches

void TabBar::touchesBegan(const TouchSet& touches) {
    pressed_ = indexOfItemAt(touches.front()->locationInView(this));
    pressing_ = pressed_ < items_.size();
}

void TabBar::touchesEnded(const TouchSet& touches) {
    if (!pressing_) return;
    pressing_ = false;
    // Only the slots at the start and the end of the touch matter; sliding off and back still
    // selects.
    if (indexOfItemAt(touches.front()->locationInView(this)) != pressed_) return;
    // Copies the pointer, so the item survives a delegate that replaces the items; `self` below
    // does the same for the bar.
    auto item = items_[pressed_];
    if (!item->isEnabled()) return;
    auto self = weak_from_this().lock();
    setSelectedItem(item);
    // Told after the selection is set, and also when the tapped item was already selected.
    if (auto delegate = delegate_.lock()) delegate->didSelectItem(*this, *item);
}

void TabBar::touchesCancelled(const TouchSet&) { pressing_ = false; }

// --- drawing

void TabBar::draw(GraphicsContext& context, const Rect&) {
    Rect b = bounds();
    if (tintColor_) {
        context.fill(b, *tintColor_);
    } else {
        context.fill(b, Color::white(0.1f));
        context.fill({b.x(), b.y(), b.width(), b.height() / 2}, Color::white(1, 0.08f));
    }
    for (std::size_t i = 0; i < items_.size(); ++i) {
        drawItem(context, *items_[i], rectForItemAtIndex(i), items_[i] == selected_);
    }
}

void TabBar::drawItem(GraphicsContext& context, const TabBarItem& item, const Rect& slot, bool selected) {
    // Fades the whole item as one; endLayer at the foot tests the same condition and must stay
    // paired with this.
    if (!item.isEnabled()) context.beginLayer(0.5f);
    if (selected) context.fillRounded(slot.inset({2, 2, 2, 2}), 3, Color::white(1, 0.12f));

    // A selected item takes its title attributes from the Highlighted state.
    TextAttributes attributes = item.titleTextAttributes(selected ? ControlState::Highlighted : ControlState::Normal);
    TextStyle style;
    style.font = attributes.font.value_or(Font::boldSystemFont(10));
    style.color = attributes.textColor.value_or(selected ? Color::whiteColor() : kUnselectedTint);
    style.alignment = TextAlignment::Center;
    float titleHeight = item.title().empty() ? 0 : std::ceil(style.font.lineHeight());

    std::shared_ptr<const Image> image;
    std::optional<Color> tint;
    if (selected) {
        image = item.selectedImage() ? item.selectedImage() : item.image();
        // The bar's own tint applies even to an item's special selected image; without it, such an
        // image keeps its colours and only the plain one gets the standard tint.
        if (selectedImageTintColor_) {
            tint = selectedImageTintColor_;
        } else if (!item.selectedImage()) {
            tint = kStandardSelectedTint;
        }
    } else {
        image = item.unselectedImage() ? item.unselectedImage() : item.image();
        if (!item.unselectedImage()) tint = kUnselectedTint;
    }
    if (image) {
        // Leaves 3 points above and 1 below. In a slot 49 high with a title of 12, the image area
        // runs from 3 to 36 and the title from 36 to 48.
        Rect area{slot.x(), slot.y() + 3, slot.width(), slot.height() - 4 - titleHeight};
        Rect placed = imageRect(*image, area);
        if (tint) {
            drawTinted(context, *image, placed, *tint);
        } else {
            context.drawImage(*image, placed);
        }
    }
    if (titleHeight > 0) {
        context.drawText(item.title(), {slot.x(), slot.maxY() - titleHeight - 1, slot.width(), titleHeight}, style);
    }
    if (!item.isEnabled()) context.endLayer();
}

}  // namespace ui
