/*
 * Turns a page's HTML into a litehtml document and lays it out into PageSnapshots, which can be
 * read without touching the document. parse() measures the markup before building anything, then
 * builds the document and gives form controls their visible text. layout() renders it for a
 * viewport, records the drawing and walks the tree for targets, anchors and a refresh. Layouts
 * take turns on one mutex, and once one has run out of budget, later calls return the stored
 * reason at once. The budget works only while the calling job holds a PageBudget::Scope.
 */
#include "platform/web/detail/PageEngine.h"

#include "platform/core/Html.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Url.h"
#include "platform/web/detail/MarkupScan.h"
#include "platform/web/detail/MediaElement.h"
#include "platform/web/detail/PageBudget.h"
#include "platform/web/detail/PageSnapshot.h"
#include "platform/web/detail/WebAddress.h"
#include "platform/web/detail/WebContainer.h"
#include "platform/web/detail/WebContent.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

namespace web::detail {

namespace {

using litehtml::element;

// Ignores case, as HTML does for tag and attribute names. A null on either side, such as a missing
// attribute, matches nothing, not even another null.
bool is(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

// A missing attribute and an empty one both come out as ""; code that must tell them apart asks
// get_attr itself, as fieldOf does for an option's value.
std::string attr(const element::ptr& el, const char* name) {
    const char* value = el->get_attr(name);
    return value ? value : "";
}

// Pre-order over the tree without recursion: pages may nest deeply.
template <typename Visit>
void walk(const element::ptr& root, Visit visit) {
    std::vector<element::ptr> pending{root};
    while (!pending.empty()) {
        element::ptr el = std::move(pending.back());
        pending.pop_back();
        if (!el || !visit(el)) continue;  // false: leave out the subtree
        // Pushed last to first, so the first child is popped next: a root with children A and B is
        // visited as root, A, everything in A, then B. The children are read after the visit, so
        // any that a visitor appends would be walked too.
        for (std::size_t i = el->get_children_count(); i-- > 0;) pending.push_back(el->get_child(static_cast<int>(i)));
    }
}

// Where an element shows: its own box and those of everything inside, since an inline element's own
// box is empty and only its text's placement says where it is.
std::vector<ui::Rect> rectsOf(const element::ptr& target) {
    std::vector<ui::Rect> rects;
    walk(target, [&](const element::ptr& el) {
        // An element that is not displayed takes its subtree with it, so a hidden target ends up
        // without rects.
        if (el->get_display() == litehtml::display_none) return false;
        const litehtml::position p = el->get_placement();
        if (p.width > 0 && p.height > 0) rects.emplace_back(p.x, p.y, p.width, p.height);
        return true;
    });
    return rects;
}

// Percent-encodes a name or value, then writes its spaces the way forms do: "a b" becomes "a%20b"
// and then "a+b".
std::string formEncode(std::string_view text) {
    std::string encoded = core::Url::percentEncodeQueryValue(text);
    std::string out;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded.compare(i, 3, "%20") == 0) {
            out += '+';
            // Together with the loop's own step this passes all three characters of "%20".
            i += 2;
        } else {
            out += encoded[i];
        }
    }
    return out;
}

// A button element submits when it has no type at all, while an input has to say "submit" or
// "image".
bool isSubmitButton(const element::ptr& el) {
    if (is(el->get_tagName(), "button")) {
        const char* type = el->get_attr("type");
        return !type || is(type, "submit");
    }
    return is(el->get_tagName(), "input") && (is(el->get_attr("type"), "submit") || is(el->get_attr("type"), "image"));
}

// The field of a control as a form sends it, if it sends one.
std::optional<std::pair<std::string, std::string>> fieldOf(const element::ptr& el) {
    const std::string name = attr(el, "name");
    // A control without a name has nothing to be sent under, and "disabled" counts by being there,
    // whatever its value.
    if (name.empty() || el->get_attr("disabled")) return std::nullopt;
    const char* tag = el->get_tagName();
    if (is(tag, "input")) {
        const std::string type = attr(el, "type");
        // Buttons are left out here because a form sends only the one that was pressed; addForm
        // adds that one to each button's own copy of the fields.
        if (is(type.c_str(), "submit") || is(type.c_str(), "image") || is(type.c_str(), "button") ||
            is(type.c_str(), "reset") || is(type.c_str(), "file"))
            return std::nullopt;
        if ((is(type.c_str(), "checkbox") || is(type.c_str(), "radio")) && !el->get_attr("checked")) return std::nullopt;
        std::string value = attr(el, "value");
        // A ticked box without a value still has to say that it is ticked: a checkbox named "news"
        // is sent as news=on.
        if (value.empty() && (is(type.c_str(), "checkbox") || is(type.c_str(), "radio"))) value = "on";
        return std::pair{name, value};
    }
    if (is(tag, "textarea")) {
        litehtml::tstring text;
        el->get_text(text);
        return std::pair{name, std::string(text)};
    }
    if (is(tag, "select")) {
        element::ptr chosen;
        walk(el, [&](const element::ptr& option) {
            if (!is(option->get_tagName(), "option")) return true;
            // The first option is the fallback and each selected one replaces it, so the last
            // selected option wins. Returning false skips only the inside of that option; the walk
            // goes on to its siblings.
            if (!chosen || option->get_attr("selected")) chosen = option;
            return !option->get_attr("selected");
        });
        if (!chosen) return std::nullopt;
        std::string value = attr(chosen, "value");
        // Only a missing value attribute falls back to the option's text; value="" is sent as an
        // empty value.
        if (!chosen->get_attr("value")) {
            litehtml::tstring text;
            chosen->get_text(text);
            value = text;
        }
        return std::pair{name, value};
    }
    return std::nullopt;
}

// What a control shows: form controls have no text of their own in the tree.
std::string shownText(const element::ptr& el) {
    // An empty result means that parse() adds no text to the element.
    const char* tag = el->get_tagName();
    if (is(tag, "select")) {
        std::string shown;
        walk(el, [&](const element::ptr& option) {
            if (!is(option->get_tagName(), "option")) return true;
            if (shown.empty() || option->get_attr("selected")) {
                litehtml::tstring text;
                option->get_text(text);
                shown = text;
            }
            return false;
        });
        return shown;
    }
    if (!is(tag, "input")) return {};
    const std::string type = attr(el, "type");
    if (is(type.c_str(), "hidden") || is(type.c_str(), "checkbox") || is(type.c_str(), "radio") ||
        is(type.c_str(), "image") || is(type.c_str(), "file"))
        return {};
    if (el->get_attr("value")) return attr(el, "value");
    if (is(type.c_str(), "submit")) return "Submit";
    if (is(type.c_str(), "reset")) return "Reset";
    return attr(el, "placeholder");
}

// Reads the content of a refresh tag. "5; URL='next.html'" gives a delay of 5 and leaves ";
// URL='next.html'"; the text after "url" loses its spaces, equals signs and quotes, and
// "next.html" is resolved. A plain "5" keeps the base address.
std::optional<PageSnapshot::Refresh> refreshOf(const std::string& content, const WebContainer& container) {
    char* end = nullptr;
    const double delay = std::strtod(content.c_str(), &end);
    // No number at the start means no refresh. The negated comparison refuses a NaN as well as
    // negative delays, since strtod accepts "nan".
    if (end == content.c_str() || !(delay >= 0)) return std::nullopt;
    // The cap also makes a finite number of "inf", which strtod accepts too.
    PageSnapshot::Refresh refresh{std::min(delay, 1e6), container.baseUrl()};
    std::string rest = end;
    std::string low = rest;
    // Only the search uses the lower-case copy. It has the same length, so a position found in it
    // fits `rest`, where the address keeps its case.
    for (char& c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (auto at = low.find("url"); at != std::string::npos) {
        std::string_view target = std::string_view(rest).substr(at + 3);
        while (!target.empty() && (target.front() == ' ' || target.front() == '=')) target.remove_prefix(1);
        if (!target.empty() && (target.front() == '\'' || target.front() == '"')) {
            const char quote = target.front();
            target.remove_prefix(1);
            // Without a closing quote find returns npos, and the rest of the text is taken.
            target = target.substr(0, target.find(quote));
        }
        refresh.url = container.resolve(std::string(target).c_str());
    }
    return refresh;
}

}  // namespace

// What one engine owns. The document calls back into the container and is built with the context,
// so both have to outlive it.
struct PageEngine::Impl {
    WebContainer container;
    litehtml::context context;
    litehtml::document::ptr document;
    std::mutex mutex;
    std::string abandoned;  // why a layout was given up; the document is not laid out again

    explicit Impl(WebContainer::Page page) : container(std::move(page)) {}
    ~Impl() { document.reset(); }  // before the container it calls

    // The address a GET form leads to. An action of "/find?x=1#top" with the field q = "a b" ends
    // in "/find?q=a+b": the fields replace the action's own query, and its fragment is dropped.
    // Empty when the action cannot be resolved.
    std::string formUrl(const element::ptr& form, std::vector<std::pair<std::string, std::string>> fields) {
        const char* action = form->get_attr("action");
        std::string target = action && *action ? container.resolve(action) : container.baseUrl();
        if (target.empty()) return {};
        target = WebAddress::withoutFragment(target);
        target = target.substr(0, target.find('?'));
        std::string query;
        for (auto& [name, value] : fields) {
            if (!query.empty()) query += '&';
            query += formEncode(name) + "=" + formEncode(value);
        }
        return target + "?" + query;
    }

    void addForm(const element::ptr& form, PageSnapshot& page) {
        // Only GET forms are sent: the client has no other method.
        if (is(form->get_attr("method"), "post")) return;
        std::vector<std::pair<std::string, std::string>> fields;
        std::vector<element::ptr> buttons;
        walk(form, [&](const element::ptr& el) {
            // A form inside this one keeps its own controls; collect() reaches it separately.
            if (el != form && is(el->get_tagName(), "form")) return false;
            if (auto field = fieldOf(el)) fields.push_back(std::move(*field));
            if (isSubmitButton(el)) buttons.push_back(el);
            return true;
        });
        for (const auto& button : buttons) {
            // Each button gets an address of its own, made from the shared fields plus its own
            // name and value, because the address depends on which button is tapped. A form
            // without a submit button adds no target.
            auto sent = fields;
            if (const std::string name = attr(button, "name"); !name.empty()) sent.emplace_back(name, attr(button, "value"));
            page.targets.push_back({PageSnapshot::Target::Kind::Submit, formUrl(form, std::move(sent)), rectsOf(button)});
        }
    }

    // Fills the snapshot from one walk in document order, the order its targets promise. It needs
    // a rendered document, since anchors and rects are read from the elements' placements.
    void collect(PageSnapshot& page) {
        walk(document->root(), [&](const element::ptr& el) {
            const char* tag = el->get_tagName();
            // try_emplace keeps the first element with a given id or name, so a later duplicate
            // does not move the anchor.
            if (const char* id = el->get_attr("id"); id && *id) page.anchors.try_emplace(id, static_cast<float>(el->get_placement().y));
            if (is(tag, "a")) {
                if (const char* name = el->get_attr("name"); name && *name)
                    page.anchors.try_emplace(name, static_cast<float>(el->get_placement().y));
                if (const char* href = el->get_attr("href"); href && !WebAddress::isScript(href))
                    page.targets.push_back({PageSnapshot::Target::Kind::Link, container.resolve(href), rectsOf(el)});
            } else if (auto media = std::dynamic_pointer_cast<MediaElement>(el)) {
                const std::string source = media->source();
                if (!source.empty() && !WebAddress::isScript(source))
                    page.targets.push_back({PageSnapshot::Target::Kind::Media, container.resolve(source.c_str()), rectsOf(el)});
                // The media element is one target as a whole, so links or ids inside it are not
                // collected.
                return false;
            } else if (is(tag, "form")) {
                // The walk still goes into the form afterwards, so links inside it become targets
                // of their own.
                addForm(el, page);
            } else if (is(tag, "meta") && is(el->get_attr("http-equiv"), "refresh") && !page.refresh) {
                page.refresh = refreshOf(attr(el, "content"), container);
            }
            return true;
        });
    }

    // The colour behind the page: the root's background if it has any opacity, else the body's
    // made fully opaque, else white.
    DisplayList::Rgba canvas() {
        if (container.rootBackground().a > 0) return container.rootBackground();
        DisplayList::Rgba color{255, 255, 255, 255};
        if (auto body = document->root() ? document->root()->select_one("body") : nullptr) {
            if (const litehtml::background* bg = body->get_background(true); bg && bg->m_color.alpha > 0)
                color = {bg->m_color.red, bg->m_color.green, bg->m_color.blue, 255};
        }
        return color;
    }
};

PageEngine::PageEngine(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

PageEngine::~PageEngine() = default;

// The static is filled on the first call, and C++ makes other threads wait for that, so page
// threads can share the string. The first of the two places that opens is used; if neither does,
// the sheet is empty.
const std::string& PageEngine::userAgentStyleSheet() {
    static const std::string css = [] {
        for (const auto& path : {core::Sandbox::resource("webview.css"),
                                 std::filesystem::path(TOVIX_SOURCE_RESOURCES) / "webview.css"}) {
            std::ifstream in(path, std::ios::binary);
            if (!in) continue;
            std::ostringstream text;
            text << in.rdbuf();
            return text.str();
        }
        return std::string();
    }();
    return css;
}

std::shared_ptr<PageEngine> PageEngine::parse(Source source, std::string& error) {
    // Measured on the raw text, since litehtml would already recurse and allocate while building
    // the document.
    const MarkupScan::Figures figures =
        MarkupScan::scan(source.html, {kMaxNestingDepth, kMaxTableNesting, kMaxNodes});
    if (figures.depth > kMaxNestingDepth || figures.tables > kMaxTableNesting) {
        error = "The page nests its elements " + std::to_string(figures.depth) + " deep or its tables " +
                std::to_string(figures.tables) + " deep, more than " + std::to_string(kMaxNestingDepth) + " and " +
                std::to_string(kMaxTableNesting);
        return nullptr;
    }
    if (figures.nodes > kMaxNodes) {
        error = "The page holds more than " + std::to_string(kMaxNodes) + " elements, words and spaces";
        return nullptr;
    }
    // The HTML stays behind in `source`, because it is parsed below; the other members are moved
    // into the container.
    auto impl = std::make_unique<Impl>(
        WebContainer::Page{std::move(source.url), source.allowFiles, std::move(source.images), std::move(source.cancelled),
                           std::move(source.fileRoot)});
    // Has to come before the document is created, which applies these styles to its elements.
    impl->context.load_master_stylesheet(userAgentStyleSheet().c_str());
    try {
        impl->document = litehtml::document::createFromUTF8(source.html.c_str(), &impl->container, &impl->context);
        if (!impl->document || !impl->document->root()) {
            error = "The page could not be read";
            return nullptr;
        }
        // Controls show their value as text of their own.
        std::vector<std::pair<element::ptr, std::string>> controls;
        // Collected first and appended afterwards: text added during the walk would become
        // children that the same walk then visits.
        walk(impl->document->root(), [&](const element::ptr& el) {
            PageBudget::check();
            if (std::string text = shownText(el); !text.empty()) controls.emplace_back(el, std::move(text));
            return true;
        });
        // The text is parsed as markup when appended, so a value such as "<b>" has to be escaped
        // to show as typed.
        for (auto& [el, text] : controls)
            impl->document->append_children_from_utf8(*el, core::escapeHtml(text).c_str());
    } catch (const PageBudget::Exceeded& exceeded) {
        error = exceeded.reason;
        return nullptr;
    }
    // The constructor is private, which rules out make_shared.
    return std::shared_ptr<PageEngine>(new PageEngine(std::move(impl)));
}

std::shared_ptr<const PageSnapshot> PageEngine::layout(int width, int height, std::string* error) {
    // Held for the whole layout, as rendering changes the document and the container.
    std::lock_guard lock(impl_->mutex);
    if (impl_->abandoned.empty()) {
        try {
            return layOutNow(width, height);
        } catch (const PageBudget::Exceeded& exceeded) {
            // litehtml lays the whole document out anew each time, so only a page over its budget, which
            // would be again, is not laid out any more.
            if (!exceeded.cancelled) impl_->abandoned = exceeded.reason;
            if (error) *error = exceeded.reason;
            return nullptr;
        }
    }
    if (error) *error = impl_->abandoned;
    return nullptr;
}

// One full pass, whose order matters: rendering sets the sizes and placements that drawing and
// collect() read. Exceeded passes through to layout(), and the half-filled snapshot is dropped.
std::shared_ptr<const PageSnapshot> PageEngine::layOutNow(int width, int height) {
    auto page = std::make_shared<PageSnapshot>();
    width = std::max(width, 1);
    impl_->container.setViewport(width, std::max(height, 1));
    impl_->document->render(width);
    page->layoutWidth = width;
    page->viewportHeight = std::max(height, 1);
    // Never narrower than the viewport, even if the content is. The height is kept between 0 and
    // the tallest page a display list takes.
    page->size = {static_cast<float>(std::max(impl_->document->width(), width)),
                  std::min(static_cast<float>(std::max(impl_->document->height(), 0)), DisplayList::kMaxHeight)};
    impl_->container.beginRecording(page->displayList);
    // The list's own address serves as litehtml's drawing handle. Without a clip the whole page is
    // recorded, not just the part the viewport shows.
    impl_->document->draw(reinterpret_cast<litehtml::uint_ptr>(&page->displayList), 0, 0, nullptr);
    impl_->container.endRecording();
    page->displayList.finish();
    page->canvas = impl_->canvas();
    page->title = impl_->container.title();
    page->baseUrl = impl_->container.baseUrl();
    impl_->collect(*page);
    return page;
}

}  // namespace web::detail
