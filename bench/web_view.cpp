// The web view from an answer's last byte to its first frame, and the main thread's longest stall while it
// loads, for a catalogue video page and a generated 1 MB article. The peer of the first is litehtml alone on
// the calling thread doing the same work with the same container: parsing and laying out the page,
// recording what it draws and drawing the first screenful; the longest stall must stay under a frame.
#include "bench/support/Compare.h"
#include "bench/support/Timing.h"

#include <utility>  // before Asio with g++ 12 and C++20

#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/web/WebView.h"
#include "platform/web/WebViewDelegate.h"
#include "platform/web/detail/DisplayList.h"
#include "platform/web/detail/PageEngine.h"
#include "platform/web/detail/WebContainer.h"
#include "platform/web/detail/WebImageStore.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ScrollView.h"
#include "tools/catalogue-server/CatalogueServer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <cairo.h>
#include <curl/curl.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using bench::Clock;

constexpr double kFrame = 0.016;  // the longest stall's goal
constexpr double kLimit = 2;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Serves one page to every request, a thread per connection, and notes when the last byte of each answer
// went out.
class OnePageServer {
public:
    explicit OnePageServer(std::string body)
        : answer_("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                  std::to_string(body.size()) + "\r\n\r\n" + body),
          acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
        accepting_ = std::thread([this] {
            for (;;) {
                tcp::socket socket(io_);
                boost::system::error_code error;
                acceptor_.accept(socket, error);
                if (error) return;
                std::lock_guard lock(mutex_);
                connections_.push_back(socket.native_handle());
                serving_.emplace_back([this, socket = std::move(socket)]() mutable { serve(std::move(socket)); });
            }
        });
    }
    ~OnePageServer() {
        // Shutting the sockets down wakes every blocked accept and read.
        ::shutdown(acceptor_.native_handle(), SHUT_RDWR);
        accepting_.join();
        std::lock_guard lock(mutex_);
        for (int fd : connections_) ::shutdown(fd, SHUT_RDWR);
        for (auto& thread : serving_) thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + "/page.html"; }
    Clock::time_point lastByte() const { return Clock::time_point(Clock::duration(lastByte_.load())); }

private:
    void serve(tcp::socket socket) {
        asio::streambuf buffer;
        boost::system::error_code error;
        while (asio::read_until(socket, buffer, "\r\n\r\n", error) && !error) {
            buffer.consume(buffer.size());
            asio::write(socket, asio::buffer(answer_), error);
            lastByte_ = Clock::now().time_since_epoch().count();
            if (error) return;
        }
    }

    std::string answer_;
    std::atomic<Clock::rep> lastByte_{0};
    asio::io_context io_;
    tcp::acceptor acceptor_;
    std::thread accepting_;
    std::mutex mutex_;
    std::vector<int> connections_;
    std::vector<std::thread> serving_;
};

std::string fetch(const std::string& url) {
    std::string body;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* out) {
        static_cast<std::string*>(out)->append(data, size * count);
        return size * count;
    });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return body;
}

// A long article of headings, paragraphs with links and emphasis, lists and small tables.
std::string article(std::size_t bytes) {
    static const char* words[] = {"harbour", "lantern", "morning", "river",  "quiet",   "stone",  "window", "garden",
                                  "market",  "letter",  "summer",  "valley", "distant", "bridge", "winter", "story"};
    std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>A long article</title><style>"
                       "body{font-family:Georgia,serif;margin:0 auto;max-width:640px;padding:16px;line-height:1.5}"
                       "h2{color:#333}p{margin:0 0 1em}table{border-collapse:collapse}td{border:1px solid #ccc;padding:4px}"
                       ".note{background:#f6f3e8;border-left:4px solid #c90;padding:8px}</style></head><body>"
                       "<h1>A long article</h1>";
    unsigned seed = 7;
    auto word = [&] {
        seed = seed * 1103515245 + 12345;
        return words[(seed >> 16) % 16];
    };
    for (int section = 1; html.size() < bytes; ++section) {
        html += "<h2>Section " + std::to_string(section) + "</h2>";
        for (int p = 0; p < 6; ++p) {
            html += p == 3 ? "<p class=\"note\">" : "<p>";
            for (int w = 0; w < 90; ++w) {
                if (w % 23 == 5) html += std::string("<a href=\"/s") + std::to_string(section) + ".html\">" + word() + "</a> ";
                else if (w % 17 == 3) html += std::string("<em>") + word() + "</em> ";
                else html += std::string(word()) + " ";
            }
            html += "</p>";
        }
        html += "<ul><li>" + std::string(word()) + "</li><li>" + word() + "</li><li>" + word() + "</li></ul>";
        html += "<table><tr><td>" + std::string(word()) + "</td><td>" + word() + "</td></tr></table>";
    }
    return html + "</body></html>";
}

struct Notices : web::WebViewDelegate {
    std::function<void()> finished;
    void webViewDidFinishLoad(web::WebView&) override { finished(); }
    void didFailLoadWithError(web::WebView&, const web::WebViewError& error) override {
        std::printf("load failed: %s\n", error.description.c_str());
        finished();
    }
};

struct Run {
    double toFirstFrame = 0;
    double longestStall = 0;
    double frame = 0;
};

// One load in a phone-sized web view: the main run loop's longest gap between 1 ms heartbeats while the
// page loads, and the time from the server's last byte to the end of the first frame with the page.
Run loadOnce(OnePageServer& server) {
    auto& loop = core::RunLoop::main();
    auto webView = web::WebView::create({0, 0, 320, 480});
    webView->setScalesPageToFit(true);
    auto notices = std::make_shared<Notices>();
    webView->setDelegate(notices);
    ui::GraphicsContext frame({320, 480}, 2);

    Run run;
    bool done = false;
    notices->finished = [&] {
        // The first frame, as a display would draw it now: the part of the page in view.
        const auto start = Clock::now();
        auto& scroll = *webView->scrollView();
        const ui::Point offset = scroll.contentOffset();
        frame.clear(ui::Color::whiteColor());
        frame.save();
        frame.translate(-offset.x, -offset.y);
        scroll.subviews().front()->draw(frame, {offset, {320, 480}});
        frame.restore();
        const auto end = Clock::now();
        run.frame = seconds(end - start);
        run.toFirstFrame = seconds(end - server.lastByte());
        done = true;
    };

    auto last = Clock::now();
    auto heartbeat = loop.scheduleTimer(0.001, true, [&](core::Timer&) {
        const auto now = Clock::now();
        run.longestStall = std::max(run.longestStall, seconds(now - last));
        last = now;
    });
    webView->loadRequest({server.url()});
    loop.runUntil([&] { return done; }, 60);
    const auto now = Clock::now();
    run.longestStall = std::max(run.longestStall, seconds(now - last));
    heartbeat->invalidate();
    return run;
}

// The peer: litehtml parsing and laying out the page on the calling thread with the same container, then
// recording what it draws and drawing the part a phone-sized view shows, as the first frame does.
double litehtmlAlone(const std::string& html, ui::GraphicsContext& frame) {
    auto images = std::make_shared<web::detail::WebImageStore>();
    const auto start = Clock::now();
    web::detail::WebContainer container(
        {"http://127.0.0.1/page.html", false, images, std::make_shared<std::atomic<bool>>(false), {}});
    litehtml::context context;
    context.load_master_stylesheet(web::detail::PageEngine::userAgentStyleSheet().c_str());
    auto document = litehtml::document::createFromUTF8(html.c_str(), &container, &context);
    container.setViewport(320, 480);
    document->render(320);
    web::detail::DisplayList list;
    container.beginRecording(list);
    document->draw(reinterpret_cast<litehtml::uint_ptr>(&list), 0, 0, nullptr);
    container.endRecording();
    list.finish();
    frame.clear(ui::Color::whiteColor());
    list.draw(frame.cairo(), {0, 0, 320, 480}, *images);
    cairo_surface_flush(frame.surface());
    const double elapsed = bench::secondsSince(start);
    document.reset();
    return elapsed;
}

// Loads and the peer take turns; one load gives both the time to its first frame and its longest stall.
void measure(const char* name, const std::string& html, int rounds) {
    OnePageServer server(html);
    loadOnce(server);  // warm: fonts, connections
    ui::GraphicsContext frame({320, 480}, 2);
    bench::Samples toFrame{"last byte to first frame", {}}, stall{"longest main-thread stall", {}},
        peer{"litehtml alone", {}};
    std::vector<double> drawn;
    for (int i = 0; i < rounds; ++i) {
        const Run run = loadOnce(server);
        toFrame.seconds.push_back(run.toFirstFrame);
        stall.seconds.push_back(run.longestStall);
        drawn.push_back(run.frame);
        peer.seconds.push_back(litehtmlAlone(html, frame));
    }
    std::printf("%s: %.1f KB, the first frame drawn in %s\n", name, html.size() / 1024.0,
                bench::duration(bench::median(drawn)).c_str());
    bench::report(std::string(name) + "_first_frame", kLimit, toFrame, peer);
    bench::report(std::string(name) + "_stall", 1, stall, bench::Budget{"a frame", kFrame});
}

}  // namespace

int main() {
    catalogue_server::CatalogueServer catalogue;
    catalogue.start(0);
    const std::string videoPage = fetch(catalogue.baseUrl() + "/scripts/viewVid.php?q=1001");
    catalogue.stop();
    std::printf("web_view: a phone-sized view (320 by 480 points), pages scaled to fit\n");
    measure("web_view.video_page", videoPage, 15);
    measure("web_view.article_1mb", article(1024 * 1024), 5);
    return bench::exitStatus();
}
