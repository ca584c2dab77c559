/*
 * Gives the view class registry two functions for web views: one makes the view through
 * WebView::create, the other sets its single key after checking the view's type, the key and the
 * value.
 */
#include "platform/web/WebViewInterfaceClass.h"

#include "platform/core/Value.h"
#include "platform/ui/ViewClassRegistry.h"
#include "platform/web/WebView.h"

namespace web {

void WebViewInterfaceClass::registerClass() {
    using Applied = ui::ViewClassRegistry::Applied;
    ui::ViewClassRegistry::registerClass(
        "WebView",
        {[](const ui::Rect& frame) -> std::shared_ptr<ui::View> { return WebView::create(frame); },
         [](ui::View& view, std::string_view key, const core::Value& value) {
             // A view of another class gives null here and is answered as an unknown key.
             auto* webView = dynamic_cast<WebView*>(&view);
             if (!webView || key != "scalesPageToFit") return Applied::UnknownKey;
             if (!value.isBoolean()) return Applied::BadValue;
             webView->setScalesPageToFit(value.boolValue());
             return Applied::Yes;
         },
         "View"});
}

}  // namespace web
