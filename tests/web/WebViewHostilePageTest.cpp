#include "tests/web/WebViewTestSupport.h"

#include "platform/web/detail/PageBudget.h"
#include "platform/web/detail/PageEngine.h"
#include "platform/web/detail/PageThread.h"

#include <sys/resource.h>

#include <string>
#include <vector>

using web::WebViewErrorKind;
using web::detail::PageBudget;
using web::detail::PageEngine;
using web::detail::PageThread;

namespace {

std::string repeated(std::string_view text, std::size_t times) {
    std::string out;
    out.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += text;
    return out;
}

// A descendant selector of `n` divs over `n` nested divs: matching it tries every way of picking the
// ancestors, twice the work for each level.
std::string selectorBomb(int n) {
    return "<style>" + repeated("div ", static_cast<std::size_t>(n)) + "{color:red}</style>" +
           repeated("<div>", static_cast<std::size_t>(n)) + "x";
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer keeps freed memory in quarantine: resident memory says nothing of what a page costs.
constexpr bool kMemoryMeasured = false;
#else
constexpr bool kMemoryMeasured = true;
#endif
// Of the process's peak resident memory over the table, the pages' text included.
constexpr long kMostGrowthMiB = 256;

long peakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

class WebViewHostilePage : public WebViewTest {
protected:
    // Small enough to keep the test fast, large enough for a normal page under the sanitizers.
    static constexpr double kTestCpuSeconds = 0.5;

    void SetUp() override {
        WebViewTest::SetUp();
        PageBudget::setCpuSeconds(kTestCpuSeconds);
        putHtml("/normal.html", "<title>Normal</title><p>A page like any other, with a <a href=\"/x\">link</a>.</p>");
    }
    void TearDown() override {
        PageBudget::setCpuSeconds(PageBudget::kCpuSeconds);
        WebViewTest::TearDown();
    }

    // The normal page loads after whatever came before.
    void expectNormalPageLoads() {
        takeLog();
        ASSERT_TRUE(load("/normal.html"));
        EXPECT_EQ(takeLog().back(), "finish");
        EXPECT_EQ(webView->title(), "Normal");
    }
};

TEST_F(WebViewHostilePage, EachPageIsShownOrFailsWithinItsBoundAndTheNextLoads) {
    struct Case {
        std::string name;
        std::string html;
        bool shown;
        std::string reason;  // part of the error's description
    };
    const std::vector<Case> cases = {
        {"selector-16", selectorBomb(16), true, ""},
        {"selector-28", selectorBomb(28), false, "seconds"},
        {"selector-50", selectorBomb(50), false, "seconds"},
        // 0.9 MB of nested lists: refused by the scan, before any parse.
        {"nested-lists", repeated("<ul><li>", 120000), false, "deep"},
        {"too-many-words", repeated("a ", PageEngine::kMaxNodes), false, "words"},
        // Many rules over many elements: each test of a rule is counted.
        {"rules-by-elements", "<style>" + repeated("div p span em {color:red}\n", 20000) + "</style>" +
                                  repeated("<div><p><span>x</span></p></div>", 20000),
         false, "seconds"},
    };
    const long peakBefore = peakResidentMiB();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putHtml("/" + c.name + ".html", c.html);
        takeLog();
        ASSERT_TRUE(load("/" + c.name + ".html"));
        const auto log = takeLog();
        if (c.shown) {
            EXPECT_EQ(log.back(), "finish");
        } else {
            EXPECT_EQ(log.back(), "fail " + std::to_string(static_cast<int>(WebViewErrorKind::PageTooComplex)));
            EXPECT_NE(delegate->lastError.description.find(c.reason), std::string::npos) << delegate->lastError.description;
        }
        expectNormalPageLoads();
    }
    if (kMemoryMeasured) {
        EXPECT_LT(peakResidentMiB() - peakBefore, kMostGrowthMiB);
    }
}

TEST_F(WebViewHostilePage, LeavingAPageEndsItsWorkAndFreesItsThread) {
    // A budget longer than the test: only leaving can end these jobs.
    PageBudget::setCpuSeconds(600);
    putHtml("/bomb.html", selectorBomb(60));
    std::vector<std::shared_ptr<web::WebView>> views;
    for (int i = 0; i < PageThread::kMaxThreads; ++i) {
        views.push_back(web::WebView::create({0, 0, 320, 480}));
        views.back()->loadRequest({server.url("/bomb.html")});
    }
    ASSERT_TRUE(loop.runUntil([] { return PageThread::busyThreads() == PageThread::kMaxThreads; }, kBound));
    // Half are left for another page, half go away.
    for (int i = 0; i < PageThread::kMaxThreads; ++i) {
        if (i % 2) views[static_cast<std::size_t>(i)]->loadRequest({server.url("/normal.html")});
        else views[static_cast<std::size_t>(i)].reset();
    }
    ASSERT_TRUE(loop.runUntil(
        [&] {
            for (const auto& view : views)
                if (view && (view->isLoading() || view->title() != "Normal")) return false;
            return PageThread::busyThreads() == 0;
        },
        kBound));
    expectNormalPageLoads();
}

}  // namespace
