/*
 * Draws a row of equally wide image segments, at most one of them selected, and changes the
 * selection on touch. Drawing and hit testing both divide the current bounds by the number of
 * segments, so they agree at whatever size the control is given. Setters that change the look ask
 * for a redraw, and draw() then picks backgrounds and dividers by the state of the segments they
 * belong to.
 */
#include "platform/ui/SegmentedControl.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cmath>

namespace ui {

SegmentedControl::SegmentedControl(std::vector<std::shared_ptr<const Image>> images) : images_(std::move(images)) {
    sizeToFit();
}

std::shared_ptr<const Image> SegmentedControl::imageForSegmentAtIndex(int segment) const {
    if (segment < 0 || segment >= numberOfSegments()) return nullptr;
    return images_[std::size_t(segment)];
}

// An index out of range clears the selection. No action is sent from here: ValueChanged comes from
// touchesBegan(), so a change made by the program does not call the targets.
void SegmentedControl::setSelectedSegmentIndex(int index) {
    if (index < 0 || index >= numberOfSegments()) index = kNoSegment;
    if (index == selected_) return;
    selected_ = index;
    setNeedsDisplay();
}

void SegmentedControl::setSegmentedControlStyle(Style style) {
    style_ = style;
    sizeToFit();
    setNeedsDisplay();
}

void SegmentedControl::setTintColor(const Color& color) {
    tint_ = color;
    setNeedsDisplay();
}

void SegmentedControl::setBackgroundImage(std::shared_ptr<const Image> image, ControlState state, BarMetrics metrics) {
    // A null image removes the entry, so that lookups fall back again instead of finding a null.
    if (image)
        backgrounds_[{state, metrics}] = std::move(image);
    else
        backgrounds_.erase({state, metrics});
    setNeedsDisplay();
}

std::shared_ptr<const Image> SegmentedControl::backgroundImage(ControlState state, BarMetrics metrics) const {
    auto it = backgrounds_.find({state, metrics});
    return it == backgrounds_.end() ? nullptr : it->second;
}

void SegmentedControl::setDividerImage(std::shared_ptr<const Image> image, ControlState leftState,
                                       ControlState rightState, BarMetrics metrics) {
    // The order of the states counts: a divider for Selected on the left and Normal on the right
    // is not used for the reverse.
    if (image)
        dividers_[{leftState, rightState, metrics}] = std::move(image);
    else
        dividers_.erase({leftState, rightState, metrics});
    setNeedsDisplay();
}

std::shared_ptr<const Image> SegmentedControl::dividerImage(ControlState leftState, ControlState rightState,
                                                            BarMetrics metrics) const {
    auto it = dividers_.find({leftState, rightState, metrics});
    return it == dividers_.end() ? nullptr : it->second;
}

// The widest image sets the width for all: with images 20 and 30 wide, both segments get 30 plus
// the padding on either side. A null image counts as 0 wide.
float SegmentedControl::segmentWidth() const {
    if (images_.empty()) return 0;
    float widest = 0;
    for (const auto& image : images_)
        if (image) widest = std::max(widest, image->size().width);
    return widest + 2 * kSegmentPadding;
}

Size SegmentedControl::sizeThatFits(Size) const {
    const float height = style_ == Style::Bar ? kBarHeight : kBorderedHeight;
    return {segmentWidth() * float(images_.size()), height};
}

Rect SegmentedControl::rectForSegment(int segment) const {
    // Also keeps the division below from meeting a count of zero.
    if (segment < 0 || segment >= numberOfSegments()) return {};
    const Rect b = bounds();
    // Taken from the bounds, not from segmentWidth(), so a stretched control spreads its segments:
    // at 300 wide with three, segment 1 runs from 100 to 200.
    const float width = b.width() / float(numberOfSegments());
    return {b.x() + width * float(segment), b.y(), width, b.height()};
}

int SegmentedControl::segmentAtPoint(Point point) const {
    const Rect b = bounds();
    if (images_.empty() || !b.contains(point)) return kNoSegment;
    const int segment = int(std::floor((point.x - b.x()) / (b.width() / float(numberOfSegments()))));
    // Rounding in the division could give the count itself for a point close to the right edge;
    // the clamp keeps it in the last segment.
    return std::clamp(segment, 0, numberOfSegments() - 1);
}

std::shared_ptr<const Image> SegmentedControl::backgroundFor(ControlState state) const {
    if (auto image = backgroundImage(state, BarMetrics::Default)) return image;
    return backgroundImage(ControlState::Normal, BarMetrics::Default);
}

void SegmentedControl::draw(GraphicsContext& context, const Rect&) {
    const int count = numberOfSegments();
    auto stateOf = [this](int segment) { return segment == selected_ ? ControlState::Selected : ControlState::Normal; };
    for (int i = 0; i < count; ++i) {
        const Rect segment = rectForSegment(i);
        if (auto background = backgroundFor(stateOf(i)))
            context.drawImage(*background, segment);
        else if (!tint_.isClear())
            context.fill(segment, tint_);
        // Without an image of its own, a selected segment shows darker.
        if (i == selected_ && !backgroundImage(ControlState::Selected, BarMetrics::Default))
            context.fill(segment, Color::white(0, 0.3f));
        // Drawn after the shade, so the image itself is not darkened. It keeps its own size: 20 by
        // 20 in a segment 100 by 44 leaves 40 on either side and 12 above and below.
        if (auto image = imageForSegmentAtIndex(i)) {
            const Size size = image->size();
            context.drawImage(*image, {segment.midX() - size.width / 2, segment.midY() - size.height / 2, size.width,
                                       size.height});
        }
    }
    // A second pass, since a divider reaches into both neighbours and the background of the right
    // one would cover half of it. Starting at 1 leaves the outer edges without dividers.
    for (int i = 1; i < count; ++i) {
        auto divider = dividerImage(stateOf(i - 1), stateOf(i), BarMetrics::Default);
        if (!divider) divider = dividerImage(ControlState::Normal, ControlState::Normal, BarMetrics::Default);
        if (!divider) continue;
        const Rect segment = rectForSegment(i);
        const float width = divider->size().width;
        // Centred on the boundary: a divider 4 wide at 100 covers 98 to 102.
        context.drawImage(*divider, {segment.x() - width / 2, segment.y(), width, segment.height()});
    }
}

void SegmentedControl::touchesBegan(const TouchSet& touches) {
    Control::touchesBegan(touches);
    if (touches.empty() || !isEnabled()) return;
    const int segment = segmentAtPoint(touches.front()->locationInView(this));
    if (segment == kNoSegment || segment == selected_) return;
    // Selected before the actions go out, so that a target reading the index finds the new one. A
    // touch on the segment already selected has returned above and sends nothing.
    setSelectedSegmentIndex(segment);
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void SegmentedControl::describeContent(std::string& out) const {
    Control::describeContent(out);
    out += " segment=" + std::to_string(selected_);
}

}  // namespace ui
