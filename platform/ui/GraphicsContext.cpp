#include "platform/ui/GraphicsContext.h"

#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/TextStyle.h"
#include "platform/ui/detail/BoxBlur.h"
#include "platform/ui/detail/FontData.h"
#include "platform/ui/detail/TextLayout.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace ui {

namespace {

void roundedPath(cairo_t* cr, const Rect& r, float radius) {
    double x = r.minX(), y = r.minY(), w = r.maxX() - x, h = r.maxY() - y;
    double rad = std::clamp<double>(radius, 0, std::min(w, h) / 2);
    if (rad <= 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - rad, y + rad, rad, -M_PI / 2, 0);
    cairo_arc(cr, x + w - rad, y + h - rad, rad, 0, M_PI / 2);
    cairo_arc(cr, x + rad, y + h - rad, rad, M_PI / 2, M_PI);
    cairo_arc(cr, x + rad, y + rad, rad, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// A pattern colour's image repeats at its size in points from the origin of user space. Enlarged by a whole
// factor (a 1x pattern on a 2x screen) its pixels stay sharp squares, so the texture looks as it does at 1x.
cairo_pattern_t* patternFor(cairo_t* cr, const Image& image) {
    cairo_pattern_t* p = cairo_pattern_create_for_surface(image.cairoSurface());
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, image.scale(), image.scale());
    cairo_pattern_set_matrix(p, &m);
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    double factor = ctm.xx / image.scale();
    bool whole = ctm.xy == 0 && ctm.yx == 0 && ctm.xx == ctm.yy && factor >= 1 &&
                 std::abs(factor - std::round(factor)) < 1e-6;
    cairo_pattern_set_filter(p, whole ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    return p;
}

// Fills the current path with a colour; a pattern colour's alpha scales the pattern.
void fillPath(cairo_t* cr, const Color& color) {
    if (!color.isPattern()) {
        cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
        cairo_fill(cr);
        return;
    }
    cairo_pattern_t* p = patternFor(cr, *color.pattern);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
    if (color.alpha >= 1) {
        cairo_fill(cr);
    } else {
        cairo_save(cr);
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, std::max(color.alpha, 0.0f));
        cairo_restore(cr);
    }
}

void setSource(cairo_t* cr, const Color& color) {
    if (!color.isPattern()) {
        cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
        return;
    }
    cairo_pattern_t* p = patternFor(cr, *color.pattern);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

// Paints the pixels `src` (pixel units of the image) stretched over `dst` (user space).
void paintPiece(cairo_t* cr, cairo_surface_t* surface, double sx, double sy, double sw, double sh, double dx,
                double dy, double dw, double dh, float alpha, cairo_filter_t filter = CAIRO_FILTER_GOOD) {
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    // A piece of its own, padded at its edges, so that smoothing never pulls in a neighbouring piece. The whole
    // image is used as it is: Cairo copies a piece's pixels to pad it, which for a photo costs more than the frame.
    const bool whole = sx == 0 && sy == 0 && sw == cairo_image_surface_get_width(surface) &&
                       sh == cairo_image_surface_get_height(surface);
    cairo_surface_t* piece = whole ? cairo_surface_reference(surface)
                                   : cairo_surface_create_for_rectangle(surface, sx, sy, sw, sh);
    cairo_save(cr);
    cairo_rectangle(cr, dx, dy, dw, dh);
    cairo_clip(cr);
    cairo_translate(cr, dx, dy);
    cairo_scale(cr, dw / sw, dh / sh);
    cairo_set_source_surface(cr, piece, 0, 0);
    // The nearest pixel never reaches past an edge, and without padding the scaling takes a fast path.
    cairo_pattern_set_extend(cairo_get_source(cr), filter == CAIRO_FILTER_FAST ? CAIRO_EXTEND_NONE : CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), filter);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    cairo_surface_destroy(piece);
}

// One axis of a resizable image: where its caps and middle come from (points of the image) and go to.
struct Spans {
    double src[4];  // boundaries: 0, first cap, end of middle, size
    double dst[4];
};

Spans spans(double size, double capA, double capB, double dstStart, double dstSize, double snap) {
    // Caps larger than the image or than the destination shrink in proportion, so that nothing overlaps.
    if (capA + capB > size && capA + capB > 0) {
        double f = size / (capA + capB);
        capA *= f;
        capB *= f;
    }
    double a = capA, b = capB;
    if (a + b > dstSize && a + b > 0) {
        double f = dstSize / (a + b);
        a *= f;
        b *= f;
    }
    auto snapped = [&](double v) { return snap > 0 ? std::round(v * snap) / snap : v; };
    Spans s{{0, capA, size - capB, size}, {dstStart, snapped(dstStart + a), snapped(dstStart + dstSize - b),
                                            dstStart + dstSize}};
    // A middle with no pixels of its own (caps that cover the image) stretches the column where they meet.
    if (s.src[2] - s.src[1] <= 0 && s.dst[2] - s.dst[1] > 0 && size > 0) {
        double one = std::min(1.0, size);
        s.src[1] = std::clamp(s.src[1], 0.0, size - one);
        s.src[2] = s.src[1] + one;
    }
    return s;
}

}  // namespace

GraphicsContext::GraphicsContext(Size size, float scale) : scale_(scale > 0 ? scale : 1) {
    int w = std::max(0, static_cast<int>(std::ceil(size.width * scale_)));
    int h = std::max(0, static_cast<int>(std::ceil(size.height * scale_)));
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cr_ = cairo_create(surface_);
    cairo_scale(cr_, scale_, scale_);
}

GraphicsContext::GraphicsContext(cairo_surface_t* target, float scale)
    : surface_(cairo_surface_reference(target)), scale_(scale > 0 ? scale : 1) {
    cr_ = cairo_create(surface_);
    cairo_scale(cr_, scale_, scale_);
}

GraphicsContext::~GraphicsContext() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

int GraphicsContext::pixelWidth() const { return cairo_image_surface_get_width(surface_); }
int GraphicsContext::pixelHeight() const { return cairo_image_surface_get_height(surface_); }

void GraphicsContext::save() { cairo_save(cr_); }
void GraphicsContext::restore() { cairo_restore(cr_); }
void GraphicsContext::translate(float dx, float dy) { cairo_translate(cr_, dx, dy); }

void GraphicsContext::scaleBy(float factor) { cairo_scale(cr_, factor, factor); }

void GraphicsContext::clip(const Rect& rect) {
    cairo_rectangle(cr_, rect.minX(), rect.minY(), rect.maxX() - rect.minX(), rect.maxY() - rect.minY());
    cairo_clip(cr_);
}

void GraphicsContext::clipRounded(const Rect& rect, float cornerRadius) {
    roundedPath(cr_, rect, cornerRadius);
    cairo_clip(cr_);
}

void GraphicsContext::beginLayer(float alpha) {
    layerAlphas_.push_back(std::clamp(alpha, 0.0f, 1.0f));
    cairo_push_group(cr_);
}

void GraphicsContext::endLayer() {
    if (layerAlphas_.empty()) return;
    float alpha = layerAlphas_.back();
    layerAlphas_.pop_back();
    cairo_pop_group_to_source(cr_);
    cairo_paint_with_alpha(cr_, alpha);
}

void GraphicsContext::clear(const Color& color) {
    cairo_save(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    setSource(cr_, color);
    cairo_paint_with_alpha(cr_, color.isPattern() ? color.alpha : 1);
    cairo_restore(cr_);
}

void GraphicsContext::fill(const Rect& rect, const Color& color) {
    if (color.isClear()) return;
    cairo_rectangle(cr_, rect.minX(), rect.minY(), rect.maxX() - rect.minX(), rect.maxY() - rect.minY());
    fillPath(cr_, color);
}

void GraphicsContext::fillRounded(const Rect& rect, float cornerRadius, const Color& color) {
    if (color.isClear()) return;
    roundedPath(cr_, rect, cornerRadius);
    fillPath(cr_, color);
}

void GraphicsContext::strokeLine(Point from, Point to, float width, const Color& color) {
    cairo_save(cr_);
    setSource(cr_, color);
    cairo_set_line_width(cr_, width);
    cairo_move_to(cr_, from.x, from.y);
    cairo_line_to(cr_, to.x, to.y);
    cairo_stroke(cr_);
    cairo_restore(cr_);
}

void GraphicsContext::strokeRect(const Rect& rect, float width, const Color& color) {
    cairo_save(cr_);
    setSource(cr_, color);
    cairo_set_line_width(cr_, width);
    cairo_rectangle(cr_, rect.minX(), rect.minY(), rect.maxX() - rect.minX(), rect.maxY() - rect.minY());
    cairo_stroke(cr_);
    cairo_restore(cr_);
}

void GraphicsContext::strokeRoundedInside(const Rect& rect, float cornerRadius, float width, const Color& color) {
    if (width <= 0 || color.isClear()) return;
    float half = std::min({width, rect.maxX() - rect.minX(), rect.maxY() - rect.minY()}) / 2;
    Rect inner{rect.minX() + half, rect.minY() + half, rect.maxX() - rect.minX() - 2 * half,
               rect.maxY() - rect.minY() - 2 * half};
    cairo_save(cr_);
    setSource(cr_, color);
    cairo_set_line_width(cr_, 2 * half);
    roundedPath(cr_, inner, std::max(0.0f, cornerRadius - half));
    cairo_stroke(cr_);
    cairo_restore(cr_);
}

void GraphicsContext::drawShadow(const Rect& shape, float cornerRadius, const Shadow& shadow) {
    if (!shadow.isVisible() || shape.isEmpty()) return;
    // The shape's mask in device pixels, blurred, then painted in the shadow's colour at its offset.
    Rect moved = shape.offsetBy(shadow.offset.width, shadow.offset.height);
    double x0 = moved.minX(), y0 = moved.minY(), x1 = moved.maxX(), y1 = moved.maxY();
    cairo_user_to_device(cr_, &x0, &y0);
    cairo_user_to_device(cr_, &x1, &y1);
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    cairo_matrix_t ctm;
    cairo_get_matrix(cr_, &ctm);
    double deviceScale = std::sqrt(std::abs(ctm.xx * ctm.yy - ctm.xy * ctm.yx));
    double blur = std::max(0.0f, shadow.radius) * deviceScale;
    int pad = static_cast<int>(std::ceil(1.5 * blur)) + 2;
    int ox = static_cast<int>(std::floor(x0)) - pad, oy = static_cast<int>(std::floor(y0)) - pad;
    int w = static_cast<int>(std::ceil(x1)) + pad - ox, h = static_cast<int>(std::ceil(y1)) + pad - oy;
    if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > Image::maxPixels) return;

    // Away from the corners every column of the blurred mask is the same, and so is every row. So the
    // straight middle of the shape is cut down to a pixel, the smaller mask blurred, and that pixel
    // stretched back: a card costs its corners' blurring, not its whole area's.
    bool upright = ctm.xy == 0 && ctm.yx == 0 && ctm.xx > 0 && ctm.yy > 0;
    int reach = 3 * (static_cast<int>(blur / 2) + 1);  // three box passes of at most blur / 2 + 1 each side
    int margin = static_cast<int>(std::ceil(std::max(0.0f, cornerRadius) * deviceScale)) + reach + 2;
    int cutX = upright ? std::max(0, static_cast<int>(std::floor(x1 - x0)) - 2 * margin - 1) : 0;
    int cutY = upright ? std::max(0, static_cast<int>(std::floor(y1 - y0)) - 2 * margin - 1) : 0;
    int ws = w - cutX, hs = h - cutY;
    Rect small{moved.minX(), moved.minY(), moved.maxX() - moved.minX() - float(cutX / ctm.xx),
               moved.maxY() - moved.minY() - float(cutY / ctm.yy)};

    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, ws, hs);
    cairo_t* m = cairo_create(mask);
    cairo_translate(m, -ox, -oy);
    cairo_transform(m, &ctm);
    roundedPath(m, small, cornerRadius);
    cairo_set_source_rgba(m, 0, 0, 0, 1);
    cairo_fill(m);
    cairo_destroy(m);
    cairo_surface_flush(mask);
    detail::boxBlurA8(cairo_image_surface_get_data(mask), ws, hs, cairo_image_surface_get_stride(mask), blur);
    if (cutX > 0 || cutY > 0) {
        cairo_surface_t* full = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
        cairo_surface_flush(full);
        const unsigned char* from = cairo_image_surface_get_data(mask);
        unsigned char* to = cairo_image_surface_get_data(full);
        int fromStride = cairo_image_surface_get_stride(mask), toStride = cairo_image_surface_get_stride(full);
        int cx = pad + margin, cy = pad + margin;  // a column and a row of the straight middle
        for (int y = 0; y < h; ++y) {
            int sy = y < cy ? y : y <= cy + cutY ? cy : y - cutY;
            const unsigned char* src = from + static_cast<std::ptrdiff_t>(sy) * fromStride;
            unsigned char* dst = to + static_cast<std::ptrdiff_t>(y) * toStride;
            std::memcpy(dst, src, static_cast<std::size_t>(std::min(cx, ws)));
            if (cutX > 0) {
                std::memset(dst + cx, src[cx], static_cast<std::size_t>(cutX) + 1);
                std::memcpy(dst + cx + cutX + 1, src + cx + 1, static_cast<std::size_t>(ws - cx - 1));
            } else if (ws > cx) {
                std::memcpy(dst + cx, src + cx, static_cast<std::size_t>(ws - cx));
            }
        }
        cairo_surface_destroy(mask);
        mask = full;
    }
    cairo_surface_mark_dirty(mask);

    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    const Color& c = shadow.color;
    cairo_set_source_rgba(cr_, c.red, c.green, c.blue, c.alpha * std::min(shadow.opacity, 1.0f));
    cairo_mask_surface(cr_, mask, ox, oy);
    cairo_restore(cr_);
    cairo_surface_destroy(mask);
}

Size GraphicsContext::deviceSize(Size size) const {
    double w = size.width, h = size.height;
    cairo_user_to_device_distance(cr_, &w, &h);
    return {float(std::abs(w)), float(std::abs(h))};
}

void GraphicsContext::drawImage(const Image& image, const Rect& rect, ContentMode mode, float alpha, Filter filter) {
    Size size = image.size();
    bool fills = mode == ContentMode::ScaleToFill || mode == ContentMode::Redraw;
    Rect target = fills ? rect : contentRect(mode, size, rect);
    if (target.isEmpty() || size.width <= 0 || size.height <= 0) return;
    double s = image.scale();
    cairo_surface_t* surface = image.cairoSurface();
    if (!image.isResizable()) {
        paintPiece(cr_, surface, 0, 0, image.pixelWidth(), image.pixelHeight(), target.minX(), target.minY(),
                   target.maxX() - target.minX(), target.maxY() - target.minY(), alpha,
                   filter == Filter::Fast ? CAIRO_FILTER_FAST : CAIRO_FILTER_GOOD);
        return;
    }
    const EdgeInsets& caps = image.capInsets();
    Spans h = spans(size.width, caps.left, caps.right, target.minX(), target.maxX() - target.minX(), scale_);
    Spans v = spans(size.height, caps.top, caps.bottom, target.minY(), target.maxY() - target.minY(), scale_);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            paintPiece(cr_, surface, h.src[col] * s, v.src[row] * s, (h.src[col + 1] - h.src[col]) * s,
                       (v.src[row + 1] - v.src[row]) * s, h.dst[col], v.dst[row], h.dst[col + 1] - h.dst[col],
                       v.dst[row + 1] - v.dst[row], alpha);
}

int GraphicsContext::drawText(std::string_view text, const Rect& rect, const TextStyle& style) {
    detail::TextLayout laid =
        detail::layoutText(style.font.data(), text, rect.size, style.lineBreakMode, style.numberOfLines);
    if (laid.lines == 0) return 0;
    // A label centres the measured (whole-point) block, so text sits where its measured frame says.
    float blockHeight = laid.roundedSize(rect.width()).height;
    double top = style.verticalAlignment == VerticalAlignment::Top ? rect.y() : rect.y() + (rect.height() - blockHeight) / 2;

    cairo_save(cr_);
    if (laid.clipWidth) {
        cairo_rectangle(cr_, rect.x(), rect.y(), rect.width(), rect.height());
        cairo_clip(cr_);
    }
    setSource(cr_, style.color);
    // Lines outside the clip are not drawn: a long text in a scrolled view has far more of them than show.
    double clipTop, clipBottom, unusedX;
    cairo_clip_extents(cr_, &unusedX, &clipTop, &unusedX, &clipBottom);
    PangoLayoutIter* it = pango_layout_get_iter(laid.layout);
    for (int i = 0; i < laid.lines; ++i) {
        PangoRectangle logical, ink;
        pango_layout_iter_get_line_extents(it, &ink, &logical);
        // Ink may reach past the line's box (accents, descenders of a tall glyph): both must be outside.
        double lineTop = top + std::min(logical.y, ink.y) / double(PANGO_SCALE);
        double lineBottom = top + std::max(logical.y + logical.height, ink.y + ink.height) / double(PANGO_SCALE);
        if (lineTop > clipBottom) break;
        if (lineBottom < clipTop) {
            if (!pango_layout_iter_next_line(it)) break;
            continue;
        }
        double lineWidth = static_cast<double>(logical.width) / PANGO_SCALE;
        double x = rect.x();
        if (!(laid.clipWidth && lineWidth > rect.width())) {
            if (style.alignment == TextAlignment::Center) x += (rect.width() - lineWidth) / 2;
            else if (style.alignment == TextAlignment::Right) x += rect.width() - lineWidth;
        }
        x -= static_cast<double>(logical.x) / PANGO_SCALE;
        double baseline = top + static_cast<double>(pango_layout_iter_get_baseline(it)) / PANGO_SCALE;
        cairo_move_to(cr_, x, baseline);
        pango_cairo_show_layout_line(cr_, pango_layout_iter_get_line_readonly(it));
        if (!pango_layout_iter_next_line(it)) break;
    }
    pango_layout_iter_free(it);
    cairo_restore(cr_);
    return laid.lines;
}

std::uint32_t GraphicsContext::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return 0;
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    std::uint32_t value;
    std::memcpy(&value, data + static_cast<std::size_t>(y) * cairo_image_surface_get_stride(surface_) + x * 4, 4);
    return value;
}

bool GraphicsContext::writePng(const std::filesystem::path& path) const {
    cairo_surface_flush(surface_);
    return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

std::shared_ptr<const Image> GraphicsContext::makeImage() const {
    cairo_surface_flush(surface_);
    const auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface_));
    return Image::fromPixels(data, pixelWidth(), pixelHeight(),
                             static_cast<std::size_t>(cairo_image_surface_get_stride(surface_)), scale_);
}

}  // namespace ui
