#pragma once

#include "platform/net/UrlRequest.h"
#include "platform/web/WebViewDelegate.h"
#include "platform/web/WebViewError.h"
#include "platform/ui/View.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace web {

namespace detail {
class LoadedPage;
}

// A view that shows web pages: HTML and CSS laid out off the main thread, drawn in a scroll view of its
// own, links followed on a tap. No script runs. Every navigation — a load asked for, a tapped link or
// inline media, a submitted GET form, a redirect, a refresh tag, back, forward, reload — is put to the
// delegate first. Answers that are images or plain text show in a small page of their own; others fail.
// A remote page never reads a file; the program itself may load file addresses, inside a root folder when
// it names one.
class WebView : public ui::View {
public:
    // A page's answer past this size fails the load.
    static constexpr std::size_t kMaxPageBytes = 5 * 1024 * 1024;

    // The only way to make one: its scroll view can be added only once a shared_ptr holds the web view,
    // or the scroll view would not know it as its superview and touches would skip the web view's place.
    static std::shared_ptr<WebView> create(const ui::Rect& frame = {});
    struct Private {
        explicit Private() = default;
    };
    WebView(const ui::Rect& frame, Private);
    ~WebView() override;
    std::string_view className() const override { return "WebView"; }

    // The page scrolls in it; its delegate is the caller's to set.
    std::shared_ptr<ui::ScrollView> scrollView() const;

    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // A page wider than the view is shown scaled down to the view's width.
    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool scales);
    // Kept for the caller: media never play inside the page; a tap on them navigates to their address.
    bool allowsInlineMediaPlayback() const { return allowsInlineMediaPlayback_; }
    void setAllowsInlineMediaPlayback(bool allows) { allowsInlineMediaPlayback_ = allows; }

    // Where every file the view reads must lie, its links, ".." and escapes resolved: the pages loaded and
    // followed, their images and style sheets. A file outside fails as a missing one does. "" (the default):
    // any file the program asks for. Applies to the loads that start after it is set.
    const std::string& fileRoot() const { return fileRoot_; }
    void setFileRoot(std::string folder) { fileRoot_ = std::move(folder); }

    void loadRequest(const net::UrlRequest& request);
    // Ends the load under way (as a cancelled failure) and the image fetches of the page shown.
    void stopLoading();
    void reload();
    void goBack();
    void goForward();
    bool canGoBack() const;
    bool canGoForward() const;
    bool isLoading() const;
    // The request of the page shown, at the address it came from; empty before the first page.
    const net::UrlRequest& request() const { return pageRequest_; }
    std::string title() const;

    // The page shown: its size in CSS pixels and the scale it shows at (1 before the first page).
    ui::Size pageSize() const;
    float pageScale() const;
    // The page shown still fetches images or lays itself out anew.
    bool isLoadingResources() const;

protected:
    void describeContent(std::string& out) const override;  // the page's address and title, a load under way
    void layoutSubviews() override;

private:
    struct State;
    struct Load;

    std::shared_ptr<WebView> self();
    void navigate(const net::UrlRequest& request, WebViewNavigationType type, int historyIndex, bool allowFiles);
    bool ask(const net::UrlRequest& request, WebViewNavigationType type);
    void begin(const net::UrlRequest& request, WebViewNavigationType type, int historyIndex, bool allowFiles);
    void cancelLoad(const char* why);
    void loaded(std::uint64_t load, std::shared_ptr<detail::LoadedPage> page);
    void failed(std::uint64_t load, const WebViewError& error);
    void showPage(bool keepOffset);
    void pageChanged();
    void updateContentSize();
    bool scrollToFragment(const std::string& url);
    void scheduleRefresh();

    std::weak_ptr<WebViewDelegate> delegate_;
    bool scalesPageToFit_ = false;
    bool allowsInlineMediaPlayback_ = false;
    net::UrlRequest pageRequest_;
    std::string fileRoot_;
    std::unique_ptr<State> state_;
};

}  // namespace web
