#pragma once

#include "platform/ui/Forward.h"

#include <memory>
#include <string_view>
#include <vector>

namespace ui {

using TouchSet = std::vector<std::shared_ptr<Touch>>;

// Something that takes part in touch handling. A touch the hit view does not handle travels up the
// responder chain: every default handler passes the touches on to nextResponder().
class Responder {
public:
    virtual ~Responder() = default;

    virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }

    virtual void touchesBegan(const TouchSet& touches);
    virtual void touchesMoved(const TouchSet& touches);
    virtual void touchesEnded(const TouchSet& touches);
    virtual void touchesCancelled(const TouchSet& touches);

    // Typing on a keyboard goes to the window's first responder (Window::firstResponder): text as it is
    // composed, in UTF-8, and the backspace key. A responder that edits text overrides these.
    virtual void insertText(std::string_view text) { (void)text; }
    virtual void deleteBackward() {}
    // The Escape key while this responder has the keyboard: a responder with a cancel of its own takes it and
    // answers true; by default the question goes up the responder chain, and false means none took it.
    virtual bool cancelOperation();
    // The window has given its first responder's place to another responder, or to none.
    virtual void didResignFirstResponder() {}
};

}  // namespace ui
