/*
 * Loads pages one at a time and shows the latest to arrive in a scroll view. A navigation goes
 * through navigate(), which asks the delegate, to begin(), which starts a loader; the answer comes
 * to loaded() or failed(). Loads are numbered, and an answer whose number is not the current
 * load's is dropped. The old page and the history stay as they are until a new page arrives, so a
 * failed load leaves both in place. The delegate may navigate or stop from inside its callbacks,
 * so state is checked again after calling it.
 */
#include "platform/web/WebView.h"

#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/web/detail/LoadedPage.h"
#include "platform/web/detail/PageLoader.h"
#include "platform/web/detail/PageSnapshot.h"
#include "platform/web/detail/WebAddress.h"
#include "platform/web/detail/WebDocumentView.h"
#include "platform/web/detail/WebHistory.h"
#include "platform/web/detail/WebImageStore.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace web {

using detail::WebAddress;

namespace {

// Before the view has a size, pages lay out as on a phone.
constexpr int kFallbackWidth = 320, kFallbackHeight = 480;

}  // namespace

struct WebView::Load {
    std::uint64_t id = 0;
    net::UrlRequest request;
    WebViewNavigationType type = WebViewNavigationType::Other;
    int historyIndex = -1;  // back/forward and reload: the entry it arrives at
    // Null while webViewDidStartLoad runs, so code that cancels a load has to check it.
    std::shared_ptr<detail::PageLoader> loader;
};

struct WebView::State {
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<detail::WebDocumentView> documentView;
    std::shared_ptr<detail::LoadedPage> page;
    // Holds a value exactly while a load is under way; isLoading() reports just that.
    std::optional<Load> load;
    detail::WebHistory history;
    // The number of the newest load. It goes up and is not reset, so a late answer cannot match a
    // newer load.
    std::uint64_t loads = 0;
    // Counts questions to the delegate, so ask() can tell whether another was put while it waited.
    std::uint64_t asks = 0;
    net::UrlRequest lastRequest;  // what reload loads while no page is shown
    std::shared_ptr<core::Timer> refresh;
};

std::shared_ptr<WebView> WebView::create(const ui::Rect& frame) {
    auto view = std::make_shared<WebView>(frame, Private{});
    // Added once a shared pointer owns the view, since shared_from_this() does not work in the
    // constructor.
    view->addSubview(view->state_->scrollView);
    return view;
}

WebView::WebView(const ui::Rect& frame, Private) : View(frame), state_(std::make_unique<State>()) {
    state_->scrollView = std::make_shared<ui::ScrollView>(bounds());
    state_->scrollView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    state_->scrollView->setAlwaysBounceVertical(true);
    state_->documentView = std::make_shared<detail::WebDocumentView>();
    state_->scrollView->addSubview(state_->documentView);
    setBackgroundColor(ui::Color::whiteColor());
}

WebView::~WebView() {
    // Cancels the loader directly: cancelLoad() would reach self(), and no shared pointer can be
    // had from a view being destroyed. The delegate hears nothing.
    if (state_->load && state_->load->loader) state_->load->loader->cancel();
    if (state_->page) state_->page->stop();
    if (state_->refresh) state_->refresh->invalidate();
}

std::shared_ptr<WebView> WebView::self() { return std::static_pointer_cast<WebView>(shared_from_this()); }

std::shared_ptr<ui::ScrollView> WebView::scrollView() const { return state_->scrollView; }

void WebView::setScalesPageToFit(bool scales) {
    scalesPageToFit_ = scales;
    updateContentSize();
}

bool WebView::canGoBack() const { return state_->history.canGoBack(); }
bool WebView::canGoForward() const { return state_->history.canGoForward(); }
bool WebView::isLoading() const { return state_->load.has_value(); }

std::string WebView::title() const { return state_->page ? state_->page->snapshot()->title : std::string(); }

void WebView::describeContent(std::string& out) const {
    if (!pageRequest_.url.empty()) out += " url=\"" + pageRequest_.url + '"';
    if (std::string shown = title(); !shown.empty()) out += " title=\"" + shown + '"';
    if (isLoading()) out += " loading";
}

ui::Size WebView::pageSize() const { return state_->page ? state_->page->snapshot()->size : ui::Size{}; }

float WebView::pageScale() const { return state_->documentView->scale(); }

// Separate from isLoading(): loaded() clears the load before it starts the page, so a page can be
// busy with no load under way.
bool WebView::isLoadingResources() const { return state_->page && state_->page->busy(); }

// --- navigation

void WebView::loadRequest(const net::UrlRequest& request) {
    // Requests made by the app may reach files; links, forms and refreshes pass on the permission
    // of the page they come from.
    navigate(request, WebViewNavigationType::Other, -1, true);
}

void WebView::reload() {
    // The history index lets loaded() keep the entry and its scroll offset. Without a page, as
    // after a failed first load, the last request is tried again with -1 and gets a new entry on
    // arrival.
    if (state_->page)
        navigate(pageRequest_, WebViewNavigationType::Reload, state_->history.index(), state_->page->allowFiles());
    else if (!state_->lastRequest.url.empty())
        navigate(state_->lastRequest, WebViewNavigationType::Reload, -1, true);
}

void WebView::goBack() {
    if (!canGoBack()) return;
    // The history does not move yet. loaded() moves it, so a step back that is refused or fails
    // leaves the current entry where it was.
    const int index = state_->history.index() - 1;
    const auto* entry = state_->history.at(index);
    navigate(entry->request, WebViewNavigationType::BackForward, index, entry->allowFiles);
}

void WebView::goForward() {
    if (!canGoForward()) return;
    const int index = state_->history.index() + 1;
    const auto* entry = state_->history.at(index);
    navigate(entry->request, WebViewNavigationType::BackForward, index, entry->allowFiles);
}

void WebView::stopLoading() {
    if (state_->refresh) state_->refresh->invalidate();
    if (state_->page) state_->page->stop();
    // Last, because it calls the delegate, which may start another load at once.
    cancelLoad("The load was stopped");
}

void WebView::cancelLoad(const char* why) {
    if (!state_->load) return;
    // Copied, since failed() drops the load that the address comes from.
    const std::string url = state_->load->loader ? state_->load->loader->url() : state_->load->request.url;
    failed(state_->load->id, {WebViewErrorKind::Cancelled, why, url});
}

bool WebView::ask(const net::UrlRequest& request, WebViewNavigationType type) {
    auto delegate = delegate_.lock();
    if (!delegate) return true;
    auto keepAlive = self();
    // If this is ask 5 and the delegate calls loadRequest() from inside, that becomes ask 6, and
    // this one returns false even when the delegate allowed it.
    const std::uint64_t ask = ++state_->asks;
    const bool allowed = delegate->shouldStartLoadWithRequest(*this, request, type);
    // A navigation the delegate started while it was asked takes this one's place.
    return allowed && ask == state_->asks;
}

void WebView::navigate(const net::UrlRequest& request, WebViewNavigationType type, int historyIndex, bool allowFiles) {
    if (WebAddress::isScript(request.url)) return;  // no script runs
    // The copy also matters for lifetime: the request may be a history entry's or pageRequest_
    // itself, and the delegate runs before it is used again.
    net::UrlRequest shown = request;
    shown.url = WebAddress::normalize(request.url);
    if (!ask(shown, type)) return;
    // A fragment of the page shown only scrolls to it.
    if (state_->page && !state_->load && type != WebViewNavigationType::Reload &&
        type != WebViewNavigationType::BackForward && !shown.url.empty() && shown.url.find('#') != std::string::npos &&
        WebAddress::withoutFragment(shown.url) == WebAddress::withoutFragment(pageRequest_.url)) {
        // No load begins, so the history and pageRequest_ stay unchanged and the delegate, though
        // asked, hears of no start or finish.
        scrollToFragment(shown.url);
        return;
    }
    begin(shown, type, historyIndex, allowFiles);
}

void WebView::begin(const net::UrlRequest& request, WebViewNavigationType type, int historyIndex, bool allowFiles) {
    auto keepAlive = self();
    cancelLoad("A newer load took its place");
    if (state_->refresh) state_->refresh->invalidate();
    const std::uint64_t id = ++state_->loads;
    state_->load = Load{id, request, type, historyIndex, nullptr};
    state_->lastRequest = request;
    if (auto delegate = delegate_.lock()) delegate->webViewDidStartLoad(*this);
    if (!state_->load || state_->load->id != id) return;  // stopped or replaced from the delegate

    const ui::Rect b = bounds();
    // A width of 0.5 would become 0 as an integer, so sizes below one point take the fallback.
    const int width = b.width() >= 1 ? static_cast<int>(b.width()) : kFallbackWidth;
    const int height = b.height() >= 1 ? static_cast<int>(b.height()) : kFallbackHeight;
    // The loader belongs to this view and keeps the callbacks; a shared pointer in them would form
    // a cycle that keeps both alive.
    std::weak_ptr<WebView> weak = keepAlive;
    detail::PageLoader::Callbacks callbacks;
    callbacks.allowRedirect = [weak, id, request](const std::string& url) {
        auto view = weak.lock();
        if (!view || !view->state_->load || view->state_->load->id != id) return false;
        net::UrlRequest next = request;
        next.url = url;
        // The delegate may have stopped or replaced the load while it was asked, so its consent
        // counts just for a load that is still current.
        return view->ask(next, WebViewNavigationType::Other) && view->state_->load && view->state_->load->id == id;
    };
    callbacks.loaded = [weak, id](std::shared_ptr<detail::LoadedPage> page) {
        if (auto view = weak.lock()) view->loaded(id, std::move(page));
    };
    callbacks.failed = [weak, id](const WebViewError& error) {
        if (auto view = weak.lock()) view->failed(id, error);
    };
    // The callbacks must not run before start() returns: loaded() and failed() empty the load
    // whose loader is set here.
    state_->load->loader = detail::PageLoader::start(request, allowFiles, fileRoot_, width, height, std::move(callbacks));
}

void WebView::failed(std::uint64_t id, const WebViewError& error) {
    if (!state_->load || state_->load->id != id) return;
    auto keepAlive = self();
    if (state_->load->loader) state_->load->loader->cancel();
    // Cleared before the delegate is told, so isLoading() is already false there and a new load
    // can begin from the callback.
    state_->load.reset();
    if (auto delegate = delegate_.lock()) delegate->didFailLoadWithError(*this, error);
}

void WebView::loaded(std::uint64_t id, std::shared_ptr<detail::LoadedPage> page) {
    if (!state_->load || state_->load->id != id) return;
    auto keepAlive = self();
    // Moved to a local, which holds the loader until this method returns, as the call may come
    // from that loader.
    Load load = std::move(*state_->load);
    state_->load.reset();

    auto& history = state_->history;
    // Saved before the history moves, while the current entry is still that of the page being
    // left.
    if (auto* leaving = history.current(); leaving && state_->page)
        leaving->contentOffset = state_->scrollView->contentOffset();
    if (state_->page) state_->page->stop();
    state_->page = std::move(page);
    pageRequest_ = load.request;
    // The address is the page's own, so later reloads and fragment checks go by where the load
    // ended.
    pageRequest_.url = state_->page->url();

    // From entry 2, going back arrives with index 1, moves there and restores its offset; a reload
    // arrives with 2 and stays; anything else pushes a new entry and starts at its fragment or at
    // the top.
    bool keepOffset = false;
    if (load.type == WebViewNavigationType::BackForward && history.at(load.historyIndex)) {
        history.moveTo(load.historyIndex);
        keepOffset = true;
    } else if (load.type == WebViewNavigationType::Reload && load.historyIndex >= 0 &&
               load.historyIndex == history.index()) {
        keepOffset = true;
    } else {
        history.push(pageRequest_, state_->page->allowFiles());
    }
    history.current()->request = pageRequest_;
    showPage(keepOffset);

    std::weak_ptr<WebView> weak = keepAlive;
    // Set before start(), so that no change goes unheard.
    state_->page->setChanged([weak] {
        if (auto view = weak.lock()) view->pageChanged();
    });
    state_->page->start();
    // The view changed size while the page was on its way.
    setNeedsLayout();
    scheduleRefresh();
    // Comes last, when page, history and refresh timer are in place, since the delegate may
    // navigate from here.
    if (auto delegate = delegate_.lock()) delegate->webViewDidFinishLoad(*this);
}

// --- showing the page

void WebView::showPage(bool keepOffset) {
    const auto& page = state_->page;
    std::weak_ptr<WebView> weak = self();
    state_->documentView->setTapped([weak](const detail::PageSnapshot::Target& target) {
        auto view = weak.lock();
        if (!view || !view->state_->page) return;
        using Kind = detail::PageSnapshot::Target::Kind;
        const WebViewNavigationType type = target.kind == Kind::Link     ? WebViewNavigationType::LinkClicked
                                           : target.kind == Kind::Submit ? WebViewNavigationType::FormSubmitted
                                                                         : WebViewNavigationType::Other;
        view->navigate({target.url}, type, -1, view->state_->page->allowFiles());
    });
    // Starts at scale 1; updateContentSize() then finds the fitting scale. It has to run before
    // the offset is set, because the limits of the offset depend on the content size.
    state_->documentView->setPage(page->snapshot(), page->images(), 1);
    updateContentSize();
    auto& scroll = *state_->scrollView;
    const auto* entry = state_->history.current();
    if (keepOffset && entry) {
        // The page may have become shorter since the offset was saved: 900 with a maximum of now
        // 600 gives 600. The inner max keeps the upper limit from falling below the lower one,
        // which std::clamp does not allow.
        ui::Point offset = entry->contentOffset;
        const ui::Point max = scroll.maximumContentOffset(), min = scroll.minimumContentOffset();
        scroll.setContentOffset({std::clamp(offset.x, min.x, std::max(min.x, max.x)),
                                 std::clamp(offset.y, min.y, std::max(min.y, max.y))});
    } else if (!scrollToFragment(pageRequest_.url)) {
        scroll.setContentOffset(scroll.minimumContentOffset());
    }
}

void WebView::pageChanged() {
    if (!state_->page) return;
    // A different snapshot may have another size and needs the content size worked out again; with
    // the same one a redraw is enough.
    if (state_->documentView->page() != state_->page->snapshot()) {
        state_->documentView->setPage(state_->page->snapshot(), state_->page->images(), state_->documentView->scale());
        updateContentSize();
    } else {
        state_->documentView->setNeedsDisplay();
    }
}

void WebView::updateContentSize() {
    auto& doc = *state_->documentView;
    if (!doc.page()) return;
    const ui::Size size = doc.page()->size;
    const float width = bounds().width();
    float scale = 1;
    // Shrinks but does not enlarge: a page 640 wide in a view of 320 gets 0.5, one 200 wide stays
    // at 1.
    if (scalesPageToFit_ && width > 0 && size.width > width) scale = width / size.width;
    if (scale != doc.scale()) doc.setPage(doc.page(), state_->page ? state_->page->images() : nullptr, scale);
    const ui::Size shown{size.width * scale, size.height * scale};
    // The page's canvas fills the view even where the page is shorter.
    doc.setFrame({0, 0, shown.width, std::max(shown.height, bounds().height())});
    // The content size is the page's, not the frame's: a page 300 high in a view of 480 has a
    // frame 480 high but no extra length to scroll.
    state_->scrollView->setContentSize(shown);
}

bool WebView::scrollToFragment(const std::string& url) {
    const std::string fragment = WebAddress::fragment(url);
    const auto& page = state_->documentView->page();
    // False tells showPage() to go to the top instead; a link to an unknown anchor leaves the
    // offset alone.
    if (fragment.empty() || !page) return false;
    auto it = page->anchors.find(fragment);
    if (it == page->anchors.end()) return false;
    auto& scroll = *state_->scrollView;
    // Anchors are in unscaled page points: 1000 at scale 0.5 is 500, and with a maximum offset of
    // 420 the view stops at 420.
    const float y = std::min(it->second * state_->documentView->scale(), std::max(0.0f, scroll.maximumContentOffset().y));
    scroll.setContentOffset({scroll.contentOffset().x, y});
    return true;
}

void WebView::scheduleRefresh() {
    const auto& page = state_->page;
    if (!page || !page->snapshot()->refresh) return;
    // Copied into the timer's closure, as the page and its snapshot may be gone when it fires. The
    // timer fires once, and begin() or stopLoading() calls it off.
    const auto refresh = *page->snapshot()->refresh;
    const bool allowFiles = page->allowFiles();
    std::weak_ptr<WebView> weak = self();
    state_->refresh = core::RunLoop::main().scheduleTimer(refresh.delay, false, [weak, refresh, allowFiles](core::Timer&) {
        if (auto view = weak.lock()) view->navigate({refresh.url}, WebViewNavigationType::Other, -1, allowFiles);
    });
}

void WebView::layoutSubviews() {
    state_->scrollView->setFrame(bounds());
    if (!state_->page) return;
    const int width = static_cast<int>(bounds().width()), height = static_cast<int>(bounds().height());
    // A view without a whole point of area leaves the page's layout as it is. The content size is
    // still updated, because the scale and the frame depend on the view's bounds.
    if (width >= 1 && height >= 1) state_->page->resize(width, height);
    updateContentSize();
}

}  // namespace web
