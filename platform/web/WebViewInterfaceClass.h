#pragma once

namespace web {

// Makes "WebView" a class that interface files may name, with the key "scalesPageToFit" (a boolean) of
// its own. The user-interface layer cannot know the web view, so the program registers it before it
// loads a file that holds one. Repeating it does no harm. Main thread.
class WebViewInterfaceClass {
public:
    static void registerClass();
};

}  // namespace web
