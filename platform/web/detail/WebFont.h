#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoLayoutLine PangoLayoutLine;

namespace web::detail {

// A page's font: a Pango description and its metrics in CSS pixels (a pixel is a point at layout). Made on
// the parsing thread, then shared read-only with the main thread, which draws with the description.
class WebFont {
public:
    static constexpr unsigned kUnderline = 1, kLineThrough = 2, kOverline = 4;

    // `families` is the CSS font-family list as written ("\"Helvetica Neue\", Arial, sans-serif").
    static std::shared_ptr<const WebFont> create(std::string_view families, int sizePx, int weight, bool italic,
                                                 unsigned decoration);
    ~WebFont();
    WebFont(const WebFont&) = delete;
    WebFont& operator=(const WebFont&) = delete;

    const PangoFontDescription* description() const { return description_; }
    unsigned decoration() const { return decoration_; }
    int sizePx() const { return sizePx_; }

    // Rounded as the layout counts them.
    int ascent() const { return ascent_; }
    int descent() const { return descent_; }
    int xHeight() const { return xHeight_; }
    // Below the baseline, positive down; in pixels.
    double underlinePosition() const { return underlinePosition_; }
    double lineThickness() const { return lineThickness_; }
    // Above the baseline, positive up.
    double strikethroughPosition() const { return strikethroughPosition_; }

    // The advance of `text` on one line, to the nearest pixel; the calling thread's own Pango context.
    int measure(std::string_view text) const;
    // `text` as one line in this font, on the calling thread's layout: valid until the thread shapes the
    // next text.
    PangoLayoutLine* shape(std::string_view text) const;

private:
    WebFont() = default;

    std::uint64_t id_ = 0;  // process-wide, so a thread's layout knows whose description it holds
    PangoFontDescription* description_ = nullptr;
    unsigned decoration_ = 0;
    int sizePx_ = 0;
    int ascent_ = 0, descent_ = 0, xHeight_ = 0;
    double underlinePosition_ = 1, lineThickness_ = 1, strikethroughPosition_ = 3;
};

}  // namespace web::detail
