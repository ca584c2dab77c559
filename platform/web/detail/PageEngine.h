#pragma once

#include <atomic>
#include <memory>
#include <string>

namespace web::detail {

struct PageSnapshot;
class WebImageStore;

// A parsed page on its parsing threads: the litehtml document with its container. Only PageThread jobs
// touch it, one at a time; what the main thread sees of it are the snapshots it lays out.
class PageEngine {
public:
    // Deeper pages are refused: parsing and layout recurse once per level, and a table's layout lays out
    // the tables inside it several times over, so its cost grows exponentially with their nesting.
    static constexpr int kMaxNestingDepth = 1000;
    static constexpr int kMaxTableNesting = 10;
    // Elements, words and spaces: what the document's memory grows with (about 400 bytes a word, 600 an
    // element with its word), so no page takes more than about 200 MiB, where 5 MiB of words made 2 GiB.
    static constexpr long kMaxNodes = 300000;

    struct Source {
        std::string html;  // valid UTF-8
        std::string url;   // absolute
        bool allowFiles = false;
        std::shared_ptr<WebImageStore> images;
        std::shared_ptr<std::atomic<bool>> cancelled;
        std::string fileRoot;  // "": files anywhere, where they are allowed
    };

    // Parsing thread. Null, with the reason in `error`, for a page nested too deeply, too large, or over
    // the job's PageBudget.
    static std::shared_ptr<PageEngine> parse(Source source, std::string& error);
    ~PageEngine();
    PageEngine(const PageEngine&) = delete;
    PageEngine& operator=(const PageEngine&) = delete;

    // Parsing thread: lays the page out for a viewport `width` by `height` CSS pixels. Null, with the
    // reason in `error`, when the job was given up, or when its PageBudget ran out during this layout or
    // an earlier one.
    std::shared_ptr<const PageSnapshot> layout(int width, int height, std::string* error = nullptr);

    // The text of the user-agent style sheet (resources/webview.css), read once.
    static const std::string& userAgentStyleSheet();

private:
    struct Impl;
    explicit PageEngine(std::unique_ptr<Impl> impl);
    std::shared_ptr<const PageSnapshot> layOutNow(int width, int height);
    std::unique_ptr<Impl> impl_;
};

}  // namespace web::detail
