#pragma once

#include "platform/ui/BarMetrics.h"
#include "platform/ui/Control.h"

#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace ui {

// A row of segments of which at most one is selected. A touch that begins on a segment selects it at
// once and, when the selection changed, sends ValueChanged. Segments show images; the look comes from a
// background image per state and a divider image per pair of neighbouring states, each for a bar metrics.
class SegmentedControl : public Control {
public:
    // The platform's values.
    enum class Style { Plain = 0, Bordered = 1, Bar = 2, Bezeled = 3 };
    static constexpr int kNoSegment = -1;
    // Each segment is its widest image plus this on either side.
    static constexpr float kSegmentPadding = 10;
    static constexpr float kBarHeight = 30;
    static constexpr float kBorderedHeight = 44;

    explicit SegmentedControl(std::vector<std::shared_ptr<const Image>> images);
    static std::shared_ptr<SegmentedControl> create(std::vector<std::shared_ptr<const Image>> images) {
        return std::make_shared<SegmentedControl>(std::move(images));
    }
    std::string_view className() const override { return "SegmentedControl"; }

    int numberOfSegments() const { return int(images_.size()); }
    std::shared_ptr<const Image> imageForSegmentAtIndex(int segment) const;
    // kNoSegment for none; an index outside the segments means none too.
    int selectedSegmentIndex() const { return selected_; }
    void setSelectedSegmentIndex(int index);

    Style segmentedControlStyle() const { return style_; }
    void setSegmentedControlStyle(Style style);
    Color tintColor() const { return tint_; }
    void setTintColor(const Color& color);

    void setBackgroundImage(std::shared_ptr<const Image> image, ControlState state, BarMetrics metrics);
    // Exactly what was set for the state and metrics; none otherwise.
    std::shared_ptr<const Image> backgroundImage(ControlState state, BarMetrics metrics) const;
    void setDividerImage(std::shared_ptr<const Image> image, ControlState leftState, ControlState rightState,
                         BarMetrics metrics);
    std::shared_ptr<const Image> dividerImage(ControlState leftState, ControlState rightState, BarMetrics metrics) const;

    // The segment under a point of the bounds, or kNoSegment.
    int segmentAtPoint(Point point) const;
    Rect rectForSegment(int segment) const;

    Size sizeThatFits(Size size) const override;
    void draw(GraphicsContext& context, const Rect& rect) override;
    void touchesBegan(const TouchSet& touches) override;

protected:
    void describeContent(std::string& out) const override;  // the selected segment

private:
    float segmentWidth() const;
    // The state's image, else Normal's.
    std::shared_ptr<const Image> backgroundFor(ControlState state) const;

    std::vector<std::shared_ptr<const Image>> images_;
    std::map<std::pair<ControlState, BarMetrics>, std::shared_ptr<const Image>> backgrounds_;
    std::map<std::tuple<ControlState, ControlState, BarMetrics>, std::shared_ptr<const Image>> dividers_;
    Color tint_;
    Style style_ = Style::Plain;
    int selected_ = kNoSegment;
};

}  // namespace ui
