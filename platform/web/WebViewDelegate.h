#pragma once

#include "platform/net/Forward.h"

namespace web {

class WebView;
struct WebViewError;

// What started a navigation.
enum class WebViewNavigationType {
    LinkClicked,
    FormSubmitted,
    BackForward,
    Reload,
    FormResubmitted,
    Other,  // loadRequest, a redirect, a <meta http-equiv="refresh">, a tap on inline media
};

// What a web view tells about its loads, always on the main thread. Every navigation is put to
// shouldStartLoadWithRequest first; a refused one starts nothing. Each load that starts ends with exactly
// one of webViewDidFinishLoad and didFailLoadWithError, the page staying as it was after a failure.
class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;

    // `request` carries the absolute address, or an empty one when the page's reference could not be made
    // an address.
    virtual bool shouldStartLoadWithRequest(WebView& /*webView*/, const net::UrlRequest& /*request*/,
                                            WebViewNavigationType /*navigationType*/) {
        return true;
    }
    virtual void webViewDidStartLoad(WebView& /*webView*/) {}
    // The page is laid out and shown; its images may still be on their way.
    virtual void webViewDidFinishLoad(WebView& /*webView*/) {}
    virtual void didFailLoadWithError(WebView& /*webView*/, const WebViewError& /*error*/) {}
};

}  // namespace web
