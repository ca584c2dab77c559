/*
 * Answers litehtml's callbacks while one page is parsed, laid out and recorded. Parsing brings in
 * fonts, the base address, style sheets and image requests; layout asks for text widths, image
 * sizes and the viewport; drawing becomes items in a DisplayList. References go through resolve,
 * which starts from the base that set_base_url may change. Drawing calls find their list in hdc
 * while clips use the one given to beginRecording, so both must be the same list. setViewport
 * belongs before layout, since its size feeds the client rectangle and the media features.
 */
#include "platform/web/detail/WebContainer.h"

#include "platform/web/detail/BoundedElement.h"
#include "platform/web/detail/PageBudget.h"
#include "platform/web/detail/WebAddress.h"
#include "platform/web/detail/WebContent.h"
#include "platform/web/detail/WebFetch.h"
#include "platform/web/detail/WebFont.h"
#include "platform/web/detail/WebImageStore.h"
#include "platform/ui/Image.h"

#include <glib.h>

#include <cmath>

namespace web::detail {

namespace {

DisplayList::Rgba rgba(const litehtml::web_color& c) { return {c.red, c.green, c.blue, c.alpha}; }

ui::Rect rectOf(const litehtml::position& p) {
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.width), static_cast<float>(p.height)};
}

DisplayList::Radii radiiOf(const litehtml::border_radiuses& r) {
    return {static_cast<float>(r.top_left_x), static_cast<float>(r.top_right_x), static_cast<float>(r.bottom_right_x),
            static_cast<float>(r.bottom_left_x)};
}

DisplayList::Border::Side sideOf(const litehtml::border& b) {
    // A side styled none or hidden gets width 0 whatever width the sheet gives it, which is how
    // draw_borders knows to leave it out.
    const bool shown = b.style != litehtml::border_style_none && b.style != litehtml::border_style_hidden;
    return {shown ? static_cast<float>(b.width) : 0.0f, rgba(b.color)};
}

// Runs of these break between any two characters, as a browser lets them wrap.
bool breaksAnywhere(std::uint32_t cp) {
    return (cp >= 0x3000 && cp <= 0x30FF) || (cp >= 0x3400 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF);
}

}  // namespace

// The base starts as the page's own address. It is read from page_, since the parameter has been
// moved from by then; this relies on page_ being declared before baseUrl_.
WebContainer::WebContainer(Page page) : page_(std::move(page)), baseUrl_(page_.url) {}

WebContainer::~WebContainer() = default;

std::string WebContainer::resolve(const char* reference, const char* baseurl) const {
    if (!reference) return {};
    std::string base = baseUrl_;
    if (baseurl && *baseurl) {
        // A sheet's address may itself be relative, so it is made absolute against the page's base
        // first. If that fails, the reference resolves against the page's base alone.
        std::string sheet = WebAddress::resolve(baseUrl_, baseurl);
        if (!sheet.empty()) base = std::move(sheet);
    }
    return WebAddress::resolve(base, reference);
}

bool WebContainer::mayLoad(const std::string& url) const { return WebAddress::isLoadable(url, page_.allowFiles); }

// The handle is looked up rather than cast back to a pointer, so one that is unknown or already
// deleted gives null.
const WebFont* WebContainer::font(litehtml::uint_ptr handle) const {
    auto it = fonts_.find(handle);
    return it == fonts_.end() ? nullptr : it->second.get();
}

litehtml::uint_ptr WebContainer::create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                             litehtml::font_style italic, unsigned int decoration,
                                             litehtml::font_metrics* fm) {
    auto font = WebFont::create(faceName ? faceName : "", size, weight, italic == litehtml::fontStyleItalic,
                                decoration);
    if (fm) {
        // Ascent and descent together make the height; draw_text relies on the same descent to
        // find the baseline again from the bottom of the box.
        fm->ascent = font->ascent();
        fm->descent = font->descent();
        fm->height = font->ascent() + font->descent();
        fm->x_height = font->xHeight();
        // Spaces are drawn only where a line runs through them.
        fm->draw_spaces = decoration != 0;
    }
    // The font's own address serves as the handle: it is unique while fonts_ holds the font, and
    // moving the shared pointer into the map does not change it.
    const auto handle = reinterpret_cast<litehtml::uint_ptr>(font.get());
    fonts_[handle] = std::move(font);
    return handle;
}

void WebContainer::delete_font(litehtml::uint_ptr hFont) {
    // The widths go first, because font() needs the entry in fonts_ to find their key. In the
    // other order they would stay behind, and a later font created at the same address would be
    // given them.
    widths_.erase(font(hFont));
    fonts_.erase(hFont);
}

int WebContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) {
    PageBudget::check();
    const WebFont* f = font(hFont);
    if (!f || !text) return 0;
    auto& cache = widths_[f];
    // One lookup serves both cases: a text new to this font is inserted with 0 and then measured,
    // a known one returns its stored width. Layout asks for the same words again and again, and
    // shaping them is the costly part.
    auto [it, added] = cache.try_emplace(text, 0);
    if (added) it->second = f->measure(text);
    return it->second;
}

void WebContainer::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                             litehtml::web_color color, const litehtml::position& pos) {
    PageBudget::check();
    auto* list = reinterpret_cast<DisplayList*>(hdc);
    auto it = fonts_.find(hFont);
    if (!list || !text || !*text || it == fonts_.end()) return;
    const auto& f = it->second;
    // The item takes the baseline, not the top of the box: with y 100, height 20 and descent 4 it
    // is 116. It is given the shared pointer from fonts_ rather than the bare handle.
    DisplayList::Text item{static_cast<float>(pos.x), static_cast<float>(pos.bottom() - f->descent()),
                           static_cast<float>(pos.width), text, f, rgba(color)};
    // Glyphs may reach a little past their advance (italics, accents).
    const float slack = std::ceil(f->sizePx() / 4.0f) + 2;
    list->add(std::move(item), {pos.x - slack, pos.y - slack, pos.width + 2 * slack, pos.height + 2 * slack});
}

// CSS counts 96 px and 72 pt to the inch, so 12 pt gives 16 px and 10 pt rounds to 13.
int WebContainer::pt_to_px(int pt) const { return static_cast<int>(std::lround(pt * 96.0 / 72.0)); }

int WebContainer::get_default_font_size() const { return 16; }

const litehtml::tchar_t* WebContainer::get_default_font_name() const { return "serif"; }

void WebContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) {
    auto* list = reinterpret_cast<DisplayList*>(hdc);
    if (!list) return;
    const ui::Rect rect = rectOf(marker.pos);
    if (!marker.image.empty()) {
        std::string url = resolve(marker.image.c_str(), marker.baseurl);
        // The picture is recorded by its address. A marker with an image returns here even when
        // the address cannot be resolved; no shape is drawn instead.
        if (!url.empty()) list->add(DisplayList::Picture{std::move(url), rect, rect}, rect);
        return;
    }
    DisplayList::Shape shape;
    switch (marker.marker_type) {
    case litehtml::list_style_type_circle: shape = DisplayList::Shape::Circle; break;
    case litehtml::list_style_type_disc: shape = DisplayList::Shape::Disc; break;
    case litehtml::list_style_type_square: shape = DisplayList::Shape::Square; break;
    default: return;  // numbered markers come as text
    }
    list->add(DisplayList::Marker{rect, shape, rgba(marker.color)}, rect);
}

void WebContainer::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool) {
    const std::string url = resolve(src, baseurl);
    // Requests are made only for addresses the page may load, so a page without allowFiles cannot
    // ask for a file image.
    if (!url.empty() && mayLoad(url) && page_.images) page_.images->request(url);
}

void WebContainer::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) {
    // Set before the early returns, so an image that is not in the store measures 0 by 0.
    sz.width = sz.height = 0;
    if (!page_.images) return;
    auto image = page_.images->find(resolve(src, baseurl));
    if (!image) return;
    sz.width = static_cast<int>(std::lround(image->size().width));
    sz.height = static_cast<int>(std::lround(image->size().height));
}

void WebContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) {
    PageBudget::check();
    auto* list = reinterpret_cast<DisplayList*>(hdc);
    if (!list) return;
    const ui::Rect area = rectOf(bg.clip_box);
    const DisplayList::Radii radii = radiiOf(bg.border_radius);
    // The root's colour fills the whole canvas, which the view paints first.
    if (bg.is_root) rootBackground_ = rgba(bg.color);
    else if (bg.color.alpha > 0) list->add(DisplayList::Fill{area, rgba(bg.color), radii}, area);
    if (bg.image.empty()) return;
    std::string url = resolve(bg.image.c_str(), bg.baseurl.c_str());
    if (url.empty()) return;
    DisplayList::Repeat repeat = DisplayList::Repeat::Both;
    switch (bg.repeat) {
    case litehtml::background_repeat_no_repeat: repeat = DisplayList::Repeat::None; break;
    case litehtml::background_repeat_repeat_x: repeat = DisplayList::Repeat::X; break;
    case litehtml::background_repeat_repeat_y: repeat = DisplayList::Repeat::Y; break;
    default: break;
    }
    // The tile is one copy of the image at its place and size; area is the box the copies may
    // cover. With no repeat, only that one copy is meant.
    const ui::Rect tile(bg.position_x, bg.position_y, bg.image_size.width, bg.image_size.height);
    list->add(DisplayList::Picture{std::move(url), tile, area, repeat, radii}, area);
}

void WebContainer::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                                const litehtml::position& draw_pos, bool) {
    PageBudget::check();
    auto* list = reinterpret_cast<DisplayList*>(hdc);
    if (!list) return;
    DisplayList::Border border{rectOf(draw_pos),
                               {sideOf(borders.top), sideOf(borders.right), sideOf(borders.bottom), sideOf(borders.left)},
                               radiiOf(borders.radius)};
    bool any = false;
    // A border is recorded when at least one side has both width and some opacity. All four sides
    // then go into the one item, in the order top, right, bottom, left.
    for (const auto& side : border.sides) any = any || (side.width > 0 && side.color.a > 0);
    if (any) list->add(border, border.rect);
}

void WebContainer::set_caption(const litehtml::tchar_t* caption) {
    if (caption) title_ = caption;
}

void WebContainer::set_base_url(const litehtml::tchar_t* base_url) {
    // The first <base href> counts; later ones are ignored.
    if (baseSet_ || !base_url) return;
    // Resolved against the page's address, not baseUrl_. One that cannot be resolved leaves
    // baseSet_ false, so a later <base href> can still count.
    std::string base = WebAddress::resolve(page_.url, base_url);
    if (base.empty()) return;
    baseUrl_ = std::move(base);
    baseSet_ = true;
}

// litehtml's interface demands this and the next two; nothing is recorded or loaded from them.
void WebContainer::link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) {}

void WebContainer::on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) {}

void WebContainer::set_cursor(const litehtml::tchar_t*) {}

// The GLib calls return new strings, since a change of case can change the byte length, as "ß"
// does when it becomes "SS". They expect valid UTF-8.
void WebContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
    if (text.empty()) return;
    gchar* changed = nullptr;
    switch (tt) {
    case litehtml::text_transform_uppercase: changed = g_utf8_strup(text.c_str(), -1); break;
    case litehtml::text_transform_lowercase: changed = g_utf8_strdown(text.c_str(), -1); break;
    case litehtml::text_transform_capitalize: {
        // Steps over one whole character, not one byte: in "élan" the first two bytes are raised
        // to "É" and "lan" is joined on unchanged. Only the first character of the text passed in
        // is touched.
        const gchar* rest = g_utf8_next_char(text.c_str());
        gchar* first = g_utf8_strup(text.c_str(), rest - text.c_str());
        changed = g_strconcat(first, rest, nullptr);
        g_free(first);
        break;
    }
    default: return;
    }
    if (changed) text = changed;
    g_free(changed);
}

void WebContainer::import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) {
    // Cleared first, so that every early return leaves an empty sheet and the page goes on without
    // it.
    text.clear();
    // The count rises before the address is resolved or fetched, so failed attempts use up the
    // allowance too: the 32nd call may still fetch, the 33rd returns. This bounds sheets that
    // import each other in a circle.
    if ((page_.cancelled && *page_.cancelled) || ++styleSheets_ > kMaxStyleSheets) return;
    std::string target = resolve(url.c_str(), baseurl.empty() ? nullptr : baseurl.c_str());
    if (target.empty() || !mayLoad(target)) return;
    // Stands in for the cancel flag when the page has none, as the fetch takes a flag in any case.
    static const std::atomic<bool> never = false;
    WebFetchResult result = WebFetch::fetchNow(target, {kMaxStyleSheetBytes, kStyleSheetTimeOutSeconds, true, page_.fileRoot},
                                               page_.cancelled ? *page_.cancelled : never);
    // The body of an answer such as 404 is an error page, not a style sheet, so it must not reach
    // the CSS parser.
    if (result.error || result.statusCode >= 400) return;
    text = WebContent::decodeText(result.body, WebContent::charsetOf(result.headers.value("Content-Type")));
    // What the sheet refers to resolves against the sheet's own address.
    baseurl = result.url;
}

void WebContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius, bool valid_x,
                            bool valid_y) {
    // This callback has no hdc, so the list comes from recording_. del_clip makes the same test,
    // which keeps pushes and pops in balance as long as recording does not start or end between a
    // pair.
    if (!recording_) return;
    constexpr float kEverywhere = 1e7f;
    ui::Rect rect = rectOf(pos);
    // An axis that is not valid must not clip, so it is stretched far past any page: x 10, width
    // 100 becomes x -1e7, width 2e7, with y and height kept. If neither is valid, the second step
    // builds on the first.
    if (!valid_x) rect = {-kEverywhere, rect.y(), 2 * kEverywhere, rect.height()};
    if (!valid_y) rect = {rect.x(), -kEverywhere, rect.width(), 2 * kEverywhere};
    recording_->pushClip(rect, radiiOf(bdr_radius));
}

void WebContainer::del_clip() {
    if (recording_) recording_->popClip();
}

void WebContainer::get_client_rect(litehtml::position& client) const { client = {0, 0, width_, height_}; }

std::shared_ptr<litehtml::element> WebContainer::create_element(const litehtml::tchar_t* tag_name,
                                                                const litehtml::string_map&,
                                                                const std::shared_ptr<litehtml::document>& doc) {
    return makeBoundedElement(tag_name, doc);
}

void WebContainer::get_media_features(litehtml::media_features& media) const {
    media.type = litehtml::media_type_screen;
    // Device size equals view size, so queries on width and on device-width agree. Both come from
    // setViewport, or are 320 by 480 if it was not called.
    media.width = media.device_width = width_;
    media.height = media.device_height = height_;
    media.color = 8;
    media.color_index = 256;
    media.monochrome = 0;
    media.resolution = 96;
}

void WebContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
    language = "en";
    culture = "en-US";
}

// Walks the text one UTF-8 character at a time and reports words and spaces in their order.
// Pending text is flushed before each space, so on_word never gets an empty word. "ab 日本" gives
// "ab", a space, "日" and "本".
void WebContainer::split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                              const std::function<void(const litehtml::tchar_t*)>& on_space) {
    if (!text) return;
    std::string word;
    auto flush = [&] {
        if (word.empty()) return;
        on_word(word.c_str());
        word.clear();
    };
    const std::size_t length = std::strlen(text);
    for (std::size_t i = 0; i < length;) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            flush();
            const char space[2] = {static_cast<char>(c), 0};
            on_space(space);
            ++i;
            continue;
        }
        // The lead byte tells the character's length, 3 for "日". The next line cuts that to what
        // is left, so a character broken off at the end is not read past the text.
        std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        n = std::min(n, length - i);
        // An invalid sequence gives a value above every range in breaksAnywhere, so its bytes
        // simply join the current word.
        const gunichar cp = n > 1 ? g_utf8_get_char_validated(text + i, static_cast<gssize>(n)) : c;
        if (breaksAnywhere(cp)) {
            flush();
            word.assign(text + i, n);
            flush();
        } else {
            // Tested before appending, so a cut falls between characters: with 254 bytes held, a
            // 3-byte character would make 257, so the word goes out first and the character starts
            // the next one.
            if (word.size() + n > kMaxWordBytes) flush();
            word.append(text + i, n);
        }
        i += n;
    }
    flush();
}

}  // namespace web::detail
