#include "platform/ui/Responder.h"

namespace ui {

// Each default handler holds the next responder strongly: the handler there may drop the last other
// reference to it.
void Responder::touchesBegan(const TouchSet& touches) {
    if (auto next = nextResponder()) next->touchesBegan(touches);
}

void Responder::touchesMoved(const TouchSet& touches) {
    if (auto next = nextResponder()) next->touchesMoved(touches);
}

void Responder::touchesEnded(const TouchSet& touches) {
    if (auto next = nextResponder()) next->touchesEnded(touches);
}

void Responder::touchesCancelled(const TouchSet& touches) {
    if (auto next = nextResponder()) next->touchesCancelled(touches);
}

bool Responder::cancelOperation() {
    auto next = nextResponder();
    return next && next->cancelOperation();
}

}  // namespace ui
