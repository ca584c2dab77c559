/*
 * Records a page's drawing as a list of items and paints the part of it that is visible through
 * cairo. Items are added in paint order, each tied to the clip on top of the clip stack at that
 * moment; finish then files their indexes into horizontal bands, and draw looks only at the bands
 * the visible rectangle touches. An item added after finish is in no band, so it stays unseen
 * until finish runs again. The index of an entry is its place in the paint order, which draw
 * restores after gathering from several bands.
 */
#include "platform/web/detail/DisplayList.h"

#include "platform/web/detail/WebFont.h"
#include "platform/web/detail/WebImageStore.h"
#include "platform/ui/Image.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace web::detail {

namespace {

// Colour parts run from 0 to 255 and cairo wants 0 to 1, so an alpha of 51 becomes 0.2.
void setColor(cairo_t* cr, const DisplayList::Rgba& c) {
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
}

bool anyRadius(const DisplayList::Radii& radii) {
    return std::any_of(radii.begin(), radii.end(), [](float r) { return r > 0; });
}

// A rectangle with its own radius at each corner, each no more than half the shorter side.
void roundedRect(cairo_t* cr, const ui::Rect& r, const DisplayList::Radii& radii) {
    // Only adds to the current path; the caller fills it or clips to it.
    if (!anyRadius(radii)) {
        cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
        return;
    }
    // For a box of 100 by 20 the limit is 10, so a radius of 30 is drawn as 10 and opposite arcs
    // cannot overlap. The outer max keeps the clamp's upper bound from falling below its lower one
    // when a side is negative.
    const double limit = std::max(0.0f, std::min(r.width(), r.height()) / 2);
    auto radius = [&](int corner) { return std::clamp(static_cast<double>(radii[corner]), 0.0, limit); };
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    const double tl = radius(0), tr = radius(1), br = radius(2), bl = radius(3);
    constexpr double quarter = std::numbers::pi / 2;
    // Without a new sub-path cairo would draw a line from the current point to the first arc. The
    // arcs run clockwise from the top right corner, y pointing down, and cairo joins the end of
    // each to the start of the next with a straight edge.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - tr, y + tr, tr, -quarter, 0);
    cairo_arc(cr, x + w - br, y + h - br, br, 0, quarter);
    cairo_arc(cr, x + bl, y + h - bl, bl, quarter, 2 * quarter);
    cairo_arc(cr, x + tl, y + tl, tl, 2 * quarter, 3 * quarter);
    cairo_close_path(cr);
}

// Rectangles that do not meet give a width or height of 0, never a negative one, which is what the
// callers test for.
ui::Rect intersect(const ui::Rect& a, const ui::Rect& b) {
    float x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
    float x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void drawText(cairo_t* cr, const DisplayList::Text& t) {
    if (t.text.empty() || !t.font) return;
    setColor(cr, t.color);
    // Pango puts the left end of the line's baseline at the current point, hence the baseline and
    // not the top of the text.
    cairo_move_to(cr, t.x, t.baseline);
    pango_cairo_show_layout_line(cr, t.font->shape(t.text));
    const unsigned decoration = t.font->decoration();
    if (!decoration) return;
    const double thickness = t.font->lineThickness();
    auto line = [&](double y) {
        cairo_rectangle(cr, t.x, y, t.width, thickness);
        cairo_fill(cr);
    };
    // The decorations are bits and may be combined. Each line's y is its top edge: the underline
    // offset counts down from the baseline, the other two count up.
    if (decoration & WebFont::kUnderline) line(t.baseline + t.font->underlinePosition());
    if (decoration & WebFont::kLineThrough) line(t.baseline - t.font->strikethroughPosition());
    if (decoration & WebFont::kOverline) line(t.baseline - t.font->ascent());
}

void drawPicture(cairo_t* cr, const DisplayList::Picture& p, const WebImageStore& images) {
    // The image is looked up at each draw and not held by the list, so one that enters the store
    // later shows at the next draw without a new list. The tile's sides are divisors below and
    // must be above zero.
    auto image = images.find(p.url);
    if (!image || p.tile.width() <= 0 || p.tile.height() <= 0) return;
    ui::Rect area = p.area;
    switch (p.repeat) {
    // The area is cut to the tile along each direction that does not repeat. The pattern itself
    // can then repeat both ways, since its other copies fall outside the area.
    case DisplayList::Repeat::None: area = intersect(area, p.tile); break;
    case DisplayList::Repeat::X: area = intersect(area, {area.x(), p.tile.y(), area.width(), p.tile.height()}); break;
    case DisplayList::Repeat::Y: area = intersect(area, {p.tile.x(), area.y(), p.tile.width(), area.height()}); break;
    case DisplayList::Repeat::Both: break;
    }
    if (area.width() <= 0 || area.height() <= 0) return;
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image->cairoSurface());
    cairo_matrix_t matrix;
    // A pattern matrix leads from page to image coordinates, the translation applying first. With
    // an image 100 pixels wide on a tile 50 wide at x 10, page x 35 becomes (35 - 10) * 2 = 50,
    // the middle of the image.
    cairo_matrix_init_scale(&matrix, image->pixelWidth() / p.tile.width(), image->pixelHeight() / p.tile.height());
    cairo_matrix_translate(&matrix, -p.tile.x(), -p.tile.y());
    cairo_pattern_set_matrix(pattern, &matrix);
    // Padding repeats the edge pixels, so a scaled single image does not fade into transparency at
    // its border.
    cairo_pattern_set_extend(pattern, p.repeat == DisplayList::Repeat::None ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    cairo_set_source(cr, pattern);
    roundedRect(cr, area, p.radii);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
}

void drawBorder(cairo_t* cr, const DisplayList::Border& b) {
    const auto& [top, right, bottom, left] = b.sides;
    const double x = b.rect.x(), y = b.rect.y(), w = b.rect.width(), h = b.rect.height();
    const bool rounded = anyRadius(b.radii);
    if (rounded) {
        // The ring between the outer and the inner rounded edge; each side then fills its part of it.
        cairo_save(cr);
        roundedRect(cr, b.rect, b.radii);
        // An inner radius is the outer one less the width of the left or right side next to it: 10
        // with a side of 4 leaves 6, and a side wider than the radius leaves a square corner.
        DisplayList::Radii inner = {std::max(0.0f, b.radii[0] - left.width), std::max(0.0f, b.radii[1] - right.width),
                                    std::max(0.0f, b.radii[2] - right.width), std::max(0.0f, b.radii[3] - left.width)};
        roundedRect(cr,
                    {b.rect.x() + left.width, b.rect.y() + top.width, b.rect.width() - left.width - right.width,
                     b.rect.height() - top.width - bottom.width},
                    inner);
        // Both outlines run the same way, so the winding rule would keep the whole box. Under
        // even-odd the inside counts twice and drops out. The rule is set back before the sides
        // are filled.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_clip(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    }
    // Each side a trapezoid, mitred at the corners; a rounded border widens them over the corners.
    const double grow = rounded ? std::max({b.radii[0], b.radii[1], b.radii[2], b.radii[3]}) : 0;
    auto side = [&](const DisplayList::Border::Side& s, std::initializer_list<std::pair<double, double>> points) {
        if (s.width <= 0 || s.color.a == 0) return;
        setColor(cr, s.color);
        bool first = true;
        for (auto [px, py] : points) {
            if (first) cairo_move_to(cr, px, py);
            else cairo_line_to(cr, px, py);
            first = false;
        }
        cairo_close_path(cr);
        cairo_fill(cr);
    };
    const double lw = left.width, rw = right.width, tw = top.width, bw = bottom.width;
    // With a box 100 wide at the origin and sides of 4, the top runs from (0, 0) and (100, 0) to
    // (96, 4) and (4, 4). A largest radius of 10 moves its outer ends to -10 and 110; the clip set
    // above cuts off what sticks out.
    side(top, {{x - grow, y}, {x + w + grow, y}, {x + w - rw, y + tw}, {x + lw, y + tw}});
    side(right, {{x + w, y - grow}, {x + w, y + h + grow}, {x + w - rw, y + h - bw}, {x + w - rw, y + tw}});
    side(bottom, {{x + w + grow, y + h}, {x - grow, y + h}, {x + lw, y + h - bw}, {x + w - rw, y + h - bw}});
    side(left, {{x, y + h + grow}, {x, y - grow}, {x + lw, y + tw}, {x + lw, y + h - bw}});
    if (rounded) cairo_restore(cr);
}

void drawMarker(cairo_t* cr, const DisplayList::Marker& m) {
    setColor(cr, m.color);
    const ui::Rect& r = m.rect;
    switch (m.shape) {
    case DisplayList::Shape::Disc:
        cairo_arc(cr, r.midX(), r.midY(), r.width() / 2, 0, 2 * std::numbers::pi);
        cairo_fill(cr);
        break;
    case DisplayList::Shape::Circle:
        cairo_set_line_width(cr, 1);
        // The stroke lies half on each side of its path, so the radius is half a unit smaller: in
        // a box 8 wide it is 3.5 and the ring covers 3 to 4, staying inside the box.
        cairo_arc(cr, r.midX(), r.midY(), std::max(0.5f, r.width() / 2 - 0.5f), 0, 2 * std::numbers::pi);
        cairo_stroke(cr);
        break;
    case DisplayList::Shape::Square:
        cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
        cairo_fill(cr);
        break;
    }
}

void drawMedia(cairo_t* cr, const DisplayList::Media& m) {
    const ui::Rect& r = m.rect;
    cairo_set_source_rgba(cr, 0.12, 0.12, 0.12, 1);
    roundedRect(cr, r, {4, 4, 4, 4});
    cairo_fill(cr);
    // The button takes at most 60% of either side: 44 in a box of 320 by 180, 18 in one of 30 by
    // 50. In a box of 10 by 10 it would be 6, and only the dark box is drawn.
    const double size = std::min({44.0, r.width() * 0.6, r.height() * 0.6});
    if (size < 8) return;
    const double cx = r.midX(), cy = r.midY();
    cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
    cairo_arc(cr, cx, cy, size / 2, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0.12, 0.12, 0.12, 1);
    cairo_move_to(cr, cx - size * 0.15, cy - size * 0.22);
    cairo_line_to(cr, cx + size * 0.25, cy);
    cairo_line_to(cr, cx - size * 0.15, cy + size * 0.22);
    cairo_close_path(cr);
    cairo_fill(cr);
}

}  // namespace

void DisplayList::add(Item item, const ui::Rect& bounds) {
    if (bounds.minY() >= kMaxHeight) return;
    // A clip of -1 means none. Only the bounds used for finding the entry are cut to the clip; the
    // item keeps its full geometry and is clipped when drawn.
    Entry entry{std::move(item), bounds, clipStack_.empty() ? -1 : clipStack_.back()};
    if (entry.clip >= 0) {
        entry.bounds = intersect(entry.bounds, clips_[entry.clip].rect);
        if (entry.bounds.width() <= 0 || entry.bounds.height() <= 0) return;  // clipped away whole
    }
    entries_.push_back(std::move(entry));
}

void DisplayList::pushClip(const ui::Rect& rect, const Radii& radii) {
    Clip clip{rect, radii};
    // Cutting the rectangle to the enclosing clip's lets an entry name a single clip, with no
    // chain to walk while drawing.
    if (!clipStack_.empty()) clip.rect = intersect(clips_[clipStack_.back()].rect, rect);
    clips_.push_back(clip);
    clipStack_.push_back(static_cast<int>(clips_.size() - 1));
}

void DisplayList::popClip() {
    // Only the stack shrinks. The clip stays in clips_, because entries refer to it by index.
    if (!clipStack_.empty()) clipStack_.pop_back();
}

void DisplayList::finish() {
    clipStack_.clear();
    float bottom = 0;
    for (const Entry& e : entries_) bottom = std::max(bottom, std::min(e.bounds.maxY(), kMaxHeight));
    // The extra band keeps an entry that ends exactly on a band edge in range: a bottom at 2 bands
    // gives 3, and its last index, 2, exists. An empty list still gets one band.
    bands_.assign(static_cast<std::size_t>(std::max(0.0f, std::ceil(bottom / kBandHeight))) + 1, {});
    for (std::uint32_t i = 0; i < entries_.size(); ++i) {
        const ui::Rect& b = entries_[i].bounds;
        const auto first = static_cast<std::size_t>(std::max(0.0f, std::floor(b.minY() / kBandHeight)));
        const auto last = std::min(bands_.size() - 1, static_cast<std::size_t>(std::max(0.0f, std::floor(b.maxY() / kBandHeight))));
        // Going through the entries in order leaves each band's indexes ascending, which draw
        // relies on when it reads a single band.
        for (std::size_t band = first; band <= last; ++band) bands_[band].push_back(i);
    }
}

void DisplayList::draw(cairo_t* cr, const ui::Rect& visible, const WebImageStore& images) const {
    if (bands_.empty() || visible.height() <= 0 || visible.width() <= 0) return;
    const auto first = static_cast<std::size_t>(std::max(0.0f, std::floor(visible.minY() / kBandHeight)));
    const auto last = std::min(bands_.size() - 1, static_cast<std::size_t>(std::max(0.0f, std::floor(visible.maxY() / kBandHeight))));
    if (first > last) return;
    std::vector<std::uint32_t> shown;
    for (std::size_t band = first; band <= last; ++band)
        for (std::uint32_t i : bands_[band])
            if (entries_[i].bounds.intersects(visible)) shown.push_back(i);
    // An entry that spans bands is gathered once from each, and painting it twice would darken a
    // translucent one. Bands holding 0, 2 and 1, 2 give 0, 2, 1, 2, which becomes 0, 1, 2.
    if (last > first) {
        std::sort(shown.begin(), shown.end());
        shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    }
    int clip = -1;
    for (std::uint32_t i : shown) {
        const Entry& e = entries_[i];
        // Neighbours with the same clip share one save and restore. The old clip must be undone
        // before the next is set, as cairo_clip can only narrow the region.
        if (e.clip != clip) {
            if (clip >= 0) cairo_restore(cr);
            clip = e.clip;
            if (clip >= 0) {
                cairo_save(cr);
                roundedRect(cr, clips_[clip].rect, clips_[clip].radii);
                cairo_clip(cr);
            }
        }
        drawEntry(cr, e, images);
    }
    if (clip >= 0) cairo_restore(cr);
}

void DisplayList::drawEntry(cairo_t* cr, const Entry& entry, const WebImageStore& images) const {
    // The last branch takes whatever type is left, so a new kind of item needs a branch of its own
    // before it.
    std::visit(
        [&](const auto& item) {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, Fill>) {
                setColor(cr, item.color);
                roundedRect(cr, item.rect, item.radii);
                cairo_fill(cr);
            } else if constexpr (std::is_same_v<T, Text>) {
                drawText(cr, item);
            } else if constexpr (std::is_same_v<T, Picture>) {
                drawPicture(cr, item, images);
            } else if constexpr (std::is_same_v<T, Border>) {
                drawBorder(cr, item);
            } else if constexpr (std::is_same_v<T, Marker>) {
                drawMarker(cr, item);
            } else {
                drawMedia(cr, item);
            }
        },
        entry.item);
}

}  // namespace web::detail
