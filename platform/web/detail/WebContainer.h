#pragma once

#include "platform/web/detail/DisplayList.h"

#include <litehtml/litehtml.h>

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

namespace web::detail {

class WebFont;
class WebImageStore;

// litehtml's view of the platform for one page, on the page's parsing thread: fonts and text measuring
// through Pango, references resolved against the page, style sheets fetched in place, image sizes from
// the page's images, and drawing recorded into a DisplayList.
class WebContainer final : public litehtml::document_container {
public:
    // Style sheets, @import included, fetched for one page; later ones are left out.
    static constexpr int kMaxStyleSheets = 32;
    static constexpr std::size_t kMaxStyleSheetBytes = 1024 * 1024;
    static constexpr double kStyleSheetTimeOutSeconds = 15;
    // Longer runs of text without a space are cut into words of this many bytes, so no single text is
    // too long to shape in one go.
    static constexpr std::size_t kMaxWordBytes = 256;

    struct Page {
        std::string url;  // absolute
        bool allowFiles = false;
        std::shared_ptr<WebImageStore> images;
        std::shared_ptr<std::atomic<bool>> cancelled;  // the load was given up: fetch nothing more
        std::string fileRoot;  // the folder style sheets are read in; "": anywhere
    };

    explicit WebContainer(Page page);
    ~WebContainer();

    void setViewport(int width, int height) {
        width_ = width;
        height_ = height;
    }
    // Everything drawn between begin and end goes into `list`.
    void beginRecording(DisplayList& list) { recording_ = &list; }
    void endRecording() { recording_ = nullptr; }

    const std::string& title() const { return title_; }
    // The page's <base href>, else its address.
    const std::string& baseUrl() const { return baseUrl_; }
    // A reference of the page (as written; `baseurl` the style sheet's, or null) made absolute; "" when it
    // cannot be.
    std::string resolve(const char* reference, const char* baseurl = nullptr) const;
    // Whether the page may fetch or point at this address by itself (a remote page never reads files).
    bool mayLoad(const std::string& url) const;
    const DisplayList::Rgba& rootBackground() const { return rootBackground_; }

    // --- litehtml::document_container
    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr hFont) override;
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                   litehtml::web_color color, const litehtml::position& pos) override;
    int pt_to_px(int pt) const override;
    int get_default_font_size() const override;
    const litehtml::tchar_t* get_default_font_name() const override;
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool redraw_on_ready) override;
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
                      bool root) override;
    void set_caption(const litehtml::tchar_t* caption) override;
    void set_base_url(const litehtml::tchar_t* base_url) override;
    void link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) override;
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override;
    void set_cursor(const litehtml::tchar_t* cursor) override;
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius, bool valid_x,
                  bool valid_y) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag_name,
                                                      const litehtml::string_map& attributes,
                                                      const std::shared_ptr<litehtml::document>& doc) override;
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;
    void split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                    const std::function<void(const litehtml::tchar_t*)>& on_space) override;

private:
    const WebFont* font(litehtml::uint_ptr handle) const;

    Page page_;
    std::string baseUrl_;
    bool baseSet_ = false;
    std::string title_;
    int width_ = 320, height_ = 480;
    int styleSheets_ = 0;
    DisplayList* recording_ = nullptr;
    DisplayList::Rgba rootBackground_;
    std::map<litehtml::uint_ptr, std::shared_ptr<const WebFont>> fonts_;
    std::unordered_map<const WebFont*, std::unordered_map<std::string, int>> widths_;
};

}  // namespace web::detail
