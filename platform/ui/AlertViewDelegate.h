#pragma once

#include "platform/ui/Forward.h"

namespace ui {

// What an alert view tells about its buttons. A tap on a button: clickedButtonAtIndex, then
// willDismissWithButtonIndex, and didDismissWithButtonIndex once the alert has left the screen.
class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void clickedButtonAtIndex(AlertView& alert, int buttonIndex) = 0;
    virtual void willDismissWithButtonIndex(AlertView& alert, int buttonIndex) { (void)alert, (void)buttonIndex; }
    virtual void didDismissWithButtonIndex(AlertView& alert, int buttonIndex) { (void)alert, (void)buttonIndex; }
};

}  // namespace ui
