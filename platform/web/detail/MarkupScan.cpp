/*
 * Estimates the size of the tree a parser would build, without building it. Scanner::run() moves
 * at_ through the text, handing the stretches between tags to text() and each '<' to markup(),
 * which passes tags on to startTag() and endTag(). These keep a stack of open elements and, beside
 * it, a list of formatting elements that are opened again after something else closed them. The
 * two point at each other, so push(), pop(), link() and drop() must keep both sides in step. Depth
 * and tables are high-water marks, and nodes only grows.
 */
#include "platform/web/detail/MarkupScan.h"

#include <algorithm>
#include <cctype>
#include <list>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace web::detail {

namespace {

using Names = std::unordered_set<std::string_view>;

const Names kVoid = {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "image", "img",
                     "input", "keygen", "link", "menuitem", "meta", "param", "source", "track", "wbr"};
// Their content is text up to their end tag.
const Names kRawText = {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes"};
const Names kFormatting = {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"};
// Elements whose start closes an open <p>.
const Names kClosesParagraph = {"address", "article", "aside", "blockquote", "center", "details", "dialog", "dir",
                                "div", "dl", "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2", "h3",
                                "h4", "h5", "h6", "header", "hgroup", "hr", "main", "menu", "nav", "ol", "p", "pre",
                                "section", "summary", "table", "ul", "li", "dd", "dt", "listing"};
// Formatting opened inside them ends with them.
const Names kFormattingMarkers = {"td", "th", "caption", "applet", "object", "marquee", "template"};
// Start tags that do not reopen formatting closed before them.
const Names kKeepsFormattingClosed = {"tbody", "thead", "tfoot", "tr", "td", "th", "caption", "col", "colgroup",
                                      "option", "optgroup", "html", "head", "body", "frameset", "title", "style",
                                      "script", "meta", "link", "base", "textarea"};

bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Works on a view of the text, so the text must outlive the scanner. A scanner serves one run, as
// its position and counts are not reset.
class Scanner {
public:
    Scanner(std::string_view html, const MarkupScan::Limits& limits) : html_(html), limits_(limits) {}

    MarkupScan::Figures run() {
        figures_.depth = 2;  // <html> and <body>
        while (at_ < html_.size() && !over()) {
            const std::size_t open = html_.find('<', at_);
            text(html_.substr(at_, (open == std::string_view::npos ? html_.size() : open) - at_));
            if (open == std::string_view::npos) break;
            at_ = open;
            markup();
        }
        return figures_;
    }

private:
    // An entry of the list of formatting elements a parser reopens, or a marker that ends the list for
    // what is inside a cell.
    struct Formatting {
        std::string name, key;  // key: name and attributes, what makes two alike
        bool marker = false;
        // An index and not a pointer, because stack_ may move its elements as it grows. Elements
        // come and go only at the top, so the index holds until its element is popped.
        long open = -1;  // where it is on the stack; -1 when closed
        std::size_t segment = 0;
    };
    using FormattingList = std::list<Formatting>;
    struct Open {
        std::string name;
        FormattingList::iterator formatting;
        bool hasFormatting = false;
        bool marker = false;
    };

    // Strictly greater, so a page that just reaches a limit passes. After an early stop the
    // figures cover only the part read so far.
    bool over() const {
        return figures_.depth > limits_.depth || figures_.tables > limits_.tables || figures_.nodes > limits_.nodes;
    }

    void text(std::string_view run) {
        bool inWord = false, shown = false;
        for (unsigned char c : run) {
            if (isSpace(c)) {
                ++figures_.nodes;  // each space is a node of its own
                inWord = false;
                continue;
            }
            shown = true;
            // In UTF-8, bytes from 0xE0 up start a letter of three or more bytes, so two such
            // letters in a row make 2 nodes. Elsewhere only the first byte of a word counts: "ab
            // cd" gives 4 nodes, two words and two spaces.
            if (!inWord || c >= 0xE0) ++figures_.nodes;  // a word; scripts without spaces break at each letter
            inWord = true;
        }
        if (shown) reopenFormatting();
    }

    void markup() {
        const std::string_view rest = html_.substr(at_);
        if (rest.starts_with("<!--")) {
            const std::size_t end = html_.find("-->", at_ + 4);
            at_ = end == std::string_view::npos ? html_.size() : end + 3;
            return;
        }
        const bool closing = rest.size() > 1 && rest[1] == '/';
        const std::size_t nameAt = at_ + (closing ? 2 : 1);
        // No tag name follows. Each way out of here must move at_ past the '<', or run() would
        // find the same one for ever. In "a<3" the '<' counts as a word of its own, which makes 3
        // nodes.
        if (nameAt >= html_.size() || !std::isalpha(static_cast<unsigned char>(html_[nameAt]))) {
            if (rest.size() > 1 && (rest[1] == '!' || rest[1] == '?' || closing)) {
                skipPast('>');
            } else {
                text("<");
                ++at_;
            }
            return;
        }
        std::size_t end = nameAt;
        while (end < html_.size() && !isSpace(static_cast<unsigned char>(html_[end])) && html_[end] != '/' &&
               html_[end] != '>')
            ++end;
        std::string name(html_.substr(nameAt, end - nameAt));
        // Lower case, because the name sets, the stack and the counts all compare names exactly.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::size_t attributesAt = end;
        at_ = end;
        const bool selfClosing = skipAttributes();
        if (closing) {
            endTag(name);
        } else {
            const std::string_view attributes = html_.substr(attributesAt, at_ - attributesAt);
            startTag(name, attributes, selfClosing);
        }
    }

    void skipPast(char c) {
        const std::size_t end = html_.find(c, at_);
        at_ = end == std::string_view::npos ? html_.size() : end + 1;
    }

    // Past the tag's '>', quoted values included; whether it ended with "/>".
    bool skipAttributes() {
        // A '>' inside quotes does not end the tag, as in title="1>0". If the text runs out first,
        // at_ stands at its end and the tag is still counted.
        char quote = 0;
        for (; at_ < html_.size(); ++at_) {
            const char c = html_[at_];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                ++at_;
                // at_ is already past the '>', so the character before it is at at_ - 2: for
                // "<br/>" at the start of the text, at_ is 5 and the slash is at 3.
                return at_ >= 2 && html_[at_ - 2] == '/';
            }
        }
        return false;
    }

    void startTag(const std::string& name, std::string_view attributes, bool selfClosing) {
        ++figures_.nodes;
        if (name == "html" || name == "head" || name == "body") return;  // merged into the ones there are
        // The implied closes come before reopenFormatting() and push(), so that the formatting
        // they close can open again, and the new element lands beside the one it closed and not
        // inside it.
        if (kClosesParagraph.count(name)) closeNearest({"p"}, {"button", "table", "td", "th", "caption", "object"});
        if (name == "li") closeNearest({"li"}, {"ul", "ol", "menu", "table", "td", "th"});
        if (name == "dd" || name == "dt") closeNearest({"dd", "dt"}, {"dl", "table", "td", "th"});
        if (name == "td" || name == "th") closeNearest({"td", "th"}, {"tr", "table"});
        if (name == "tr") closeNearest({"tr"}, {"table"});
        if (name == "option" || name == "optgroup") closeNearest({"option"}, {"select", "table"});
        if (name == "a" && names_.back()["a"] > 0) endTag("a");  // a link inside a link closes the first
        // A block does not reopen formatting itself; the first text or inline element inside it
        // does.
        if (!kClosesParagraph.count(name) && !kKeepsFormattingClosed.count(name)) reopenFormatting();
        // These count as nodes but are not pushed, so they add no depth. Outside svg and math a
        // "/>" is ignored: "<div/>" stays open.
        if (kVoid.count(name) || (selfClosing && foreign_ > 0)) return;
        if (kRawText.count(name)) {
            skipRawText(name);
            ++figures_.nodes;
            return;
        }
        if (name == "plaintext") {
            text(html_.substr(at_));
            at_ = html_.size();
            return;
        }
        // The element must be on the stack first, since addFormatting() and addMarker() attach
        // their entry to its top.
        push(name);
        // The key holds the attributes as written, so the same attributes in another order or
        // spacing count as different and more entries are kept, erring on the high side.
        if (kFormatting.count(name)) addFormatting(name, name + std::string(attributes));
        if (kFormattingMarkers.count(name)) addMarker();
    }

    void endTag(const std::string& name) {
        // Taken off the list before the pops, so that it is not opened again. In "<b><i>x</b>y"
        // the pops close both, and the text y reopens only the i.
        if (kFormatting.count(name)) removeFormatting(name);
        // Without this test a stray end tag, matching nothing, would empty the whole stack in the
        // loop below.
        if (openCount_[name] == 0) return;
        while (!stack_.empty()) {
            const bool found = stack_.back().name == name;
            pop();
            if (found) break;
        }
    }

    void skipRawText(const std::string& name) {
        const std::string end = "</" + name;
        for (std::size_t from = at_;;) {
            const std::size_t lt = html_.find("</", from);
            if (lt == std::string_view::npos) {
                at_ = html_.size();
                return;
            }
            std::string_view candidate = html_.substr(lt, end.size());
            // Comparing both lengths makes an end tag cut off by the end of the text fail to
            // match.
            if (std::equal(candidate.begin(), candidate.end(), end.begin(), end.end(),
                           [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; })) {
                at_ = lt;
                skipPast('>');
                return;
            }
            from = lt + 2;
        }
    }

    void push(const std::string& name) {
        stack_.push_back({name, {}, false, false});
        ++openCount_[name];
        if (name == "table") ++tables_;
        if (name == "svg" || name == "math") ++foreign_;
        // The 2 stands for html and body. For table, tr, td this gives 2 + 3 + 1 = 6. A <tbody>
        // written in the page is counted on top of the assumed one, which again errs high. tables_
        // must be updated before this.
        figures_.depth = std::max(figures_.depth, 2 + static_cast<int>(stack_.size()) + tables_);  // each table its <tbody>
        figures_.tables = std::max(figures_.tables, tables_);
    }

    void pop() {
        Open& top = stack_.back();
        --openCount_[top.name];
        if (top.name == "table") --tables_;
        if (top.name == "svg" || top.name == "math") --foreign_;
        // The list entry outlives its element: with open at -1 it waits for reopenFormatting().
        if (top.hasFormatting) top.formatting->open = -1;
        // Entries made inside a cell go with it, and then its marker and its pair of counting
        // maps, so that the maps again match the markers left on the list.
        if (top.marker) {
            while (!active_.back().marker) drop(std::prev(active_.end()));
            active_.pop_back();
            keys_.pop_back();
            names_.pop_back();
        }
        stack_.pop_back();
    }

    // Pops up to and including the nearest open element named in `targets`, unless one in `boundaries`
    // comes first.
    void closeNearest(std::initializer_list<std::string_view> targets, std::initializer_list<std::string_view> boundaries) {
        bool any = false;
        // The counts spare a walk down a deep stack when no target is open at all.
        for (std::string_view t : targets) any = any || openCount_[std::string(t)] > 0;
        if (!any) return;
        // For an <li> in "<ul><li><ul><li>" the walk meets the inner ul first, a boundary, and
        // leaves the outer li open. In "<ul><li><li>" it meets the li and closes it.
        for (std::size_t i = stack_.size(); i-- > 0;) {
            const std::string& name = stack_[i].name;
            if (std::find(targets.begin(), targets.end(), name) != targets.end()) {
                while (stack_.size() > i) pop();
                return;
            }
            if (std::find(boundaries.begin(), boundaries.end(), name) != boundaries.end()) return;
        }
    }

    // Formatting closed by something else's end opens again, nested, before the next text or element.
    void reopenFormatting() {
        // Only the closed entries at the end of the list are reopened. With b open and i and u
        // closed after it, the walk back stops at b, and i and u are pushed in that order, each as
        // a new node. The limits are checked at each step because one word may reopen a long list.
        if (active_.empty() || active_.back().marker || active_.back().open >= 0) return;
        auto entry = std::prev(active_.end());
        while (entry != active_.begin()) {
            auto before = std::prev(entry);
            if (before->marker || before->open >= 0) break;
            entry = before;
        }
        for (; entry != active_.end() && !over(); ++entry) {
            push(entry->name);
            link(entry);
            ++figures_.nodes;
        }
    }

    void addFormatting(const std::string& name, std::string key) {
        // A parser keeps at most three alike after the last marker.
        if (++keys_.back()[key] > 3) {
            // The element itself stays on the stack but gets no entry, so it is not reopened. Of
            // four <b> in one paragraph, three open again in the next, which keeps the list from
            // growing with each repeat.
            --keys_.back()[key];
            return;
        }
        ++names_.back()[name];
        active_.push_back({name, std::move(key), false, -1, keys_.size() - 1});
        link(std::prev(active_.end()));
    }

    void addMarker() {
        active_.push_back({{}, {}, true, -1, keys_.size()});
        keys_.emplace_back();
        names_.emplace_back();
        stack_.back().marker = true;
    }

    void link(FormattingList::iterator entry) {
        entry->open = static_cast<long>(stack_.size()) - 1;
        stack_.back().formatting = entry;
        stack_.back().hasFormatting = true;
    }

    // An end tag takes the last of its name off the list.
    void removeFormatting(const std::string& name) {
        // The count covers only the stretch after the last marker, so an end tag inside a cell
        // leaves entries from outside on the list.
        if (names_.back()[name] == 0) return;
        for (auto entry = active_.end(); entry != active_.begin();) {
            --entry;
            if (entry->marker) return;
            if (entry->name == name) {
                drop(entry);
                return;
            }
        }
    }

    void drop(FormattingList::iterator entry) {
        --keys_[entry->segment][entry->key];
        --names_[entry->segment][entry->name];
        // The element may stay open after its entry is erased; clearing the flag keeps pop() from
        // following an iterator that is no longer valid.
        if (entry->open >= 0) stack_[static_cast<std::size_t>(entry->open)].hasFormatting = false;
        active_.erase(entry);
    }

    std::string_view html_;
    MarkupScan::Limits limits_;
    MarkupScan::Figures figures_;
    std::size_t at_ = 0;
    std::vector<Open> stack_;
    std::unordered_map<std::string, int> openCount_;
    // A std::list, because stack_ holds iterators into it that must survive the adding and erasing
    // of other entries.
    FormattingList active_;
    // Per stretch between markers: entries by key and by name.
    std::vector<std::unordered_map<std::string, int>> keys_ = std::vector<std::unordered_map<std::string, int>>(1);
    // Starts with one map, as keys_ does, so back() is valid before the first marker; the two grow
    // and shrink together.
    std::vector<std::unordered_map<std::string, int>> names_ = std::vector<std::unordered_map<std::string, int>>(1);
    int tables_ = 0;
    int foreign_ = 0;
};

}  // namespace

MarkupScan::Figures MarkupScan::scan(std::string_view html, const Limits& limits) { return Scanner(html, limits).run(); }

}  // namespace web::detail
