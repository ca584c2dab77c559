#pragma once

#include "platform/ui/Geometry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

struct _cairo;

namespace web::detail {

class WebFont;
class WebImageStore;

// The items of a DisplayList.
namespace display {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
};
// Corner radii: top left, top right, bottom right, bottom left.
using Radii = std::array<float, 4>;

struct Fill {
    ui::Rect rect;
    Rgba color;
    Radii radii{};
};
struct Text {
    float x = 0, baseline = 0, width = 0;
    std::string text;
    std::shared_ptr<const WebFont> font;
    Rgba color;
};
enum class Repeat : std::uint8_t { None, X, Y, Both };
struct Picture {
    std::string url;  // looked up in the page's images when drawn, so an image may come later
    ui::Rect tile;    // the first tile: where the image's top-left corner goes, at its drawn size
    ui::Rect area;    // what it may cover
    Repeat repeat = Repeat::None;
    Radii radii{};
};
struct Border {
    struct Side {
        float width = 0;
        Rgba color;
    };
    ui::Rect rect;
    std::array<Side, 4> sides;  // top, right, bottom, left
    Radii radii{};
};
enum class Shape : std::uint8_t { Disc, Circle, Square };
struct Marker {
    ui::Rect rect;
    Shape shape = Shape::Disc;
    Rgba color;
};
// An inline media element: a dark box with a play sign.
struct Media {
    ui::Rect rect;
};
using Item = std::variant<Fill, Text, Picture, Border, Marker, Media>;

}  // namespace display

// What a laid-out page draws, recorded once on the parsing thread in CSS pixels and drawn by the main
// thread as often as it likes, only the part in view. Items keep painting order; each carries the clip it
// was recorded under. Immutable once finished, so a page shares it between threads.
class DisplayList {
public:
    // Nothing is kept below this depth, in page pixels: a page may state any height, and the index by
    // height grows with it.
    static constexpr float kMaxHeight = 1000000;

    using Rgba = display::Rgba;
    using Radii = display::Radii;
    using Fill = display::Fill;
    using Text = display::Text;
    using Repeat = display::Repeat;
    using Picture = display::Picture;
    using Border = display::Border;
    using Shape = display::Shape;
    using Marker = display::Marker;
    using Media = display::Media;
    using Item = display::Item;

    // The clip set while recording: a rectangle, rounded by the innermost radius.
    struct Clip {
        ui::Rect rect;
        Radii radii{};
    };

    void add(Item item, const ui::Rect& bounds);
    void pushClip(const ui::Rect& rect, const Radii& radii);
    void popClip();
    // Indexes the items by height; nothing is added after.
    void finish();

    std::size_t size() const { return entries_.size(); }
    const Item& item(std::size_t index) const { return entries_[index].item; }

    // Draws the items that meet `visible` (page pixels) onto `cr`, whose user space is in page pixels.
    void draw(_cairo* cr, const ui::Rect& visible, const WebImageStore& images) const;

private:
    static constexpr float kBandHeight = 256;

    struct Entry {
        Item item;
        ui::Rect bounds;
        int clip = -1;
    };

    void drawEntry(_cairo* cr, const Entry& entry, const WebImageStore& images) const;

    std::vector<Entry> entries_;
    std::vector<Clip> clips_;
    std::vector<int> clipStack_;  // recording only: indexes into clips_, each the intersection so far
    std::vector<std::vector<std::uint32_t>> bands_;
};

}  // namespace web::detail
