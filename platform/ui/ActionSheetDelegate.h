#pragma once

#include "platform/ui/Forward.h"

namespace ui {

// What an action sheet tells about its buttons. A tap on a button: clickedButtonAtIndex, then
// willDismissWithButtonIndex, and didDismissWithButtonIndex once the sheet has left the screen.
class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void clickedButtonAtIndex(ActionSheet& sheet, int buttonIndex) = 0;
    virtual void willDismissWithButtonIndex(ActionSheet& sheet, int buttonIndex) { (void)sheet, (void)buttonIndex; }
    virtual void didDismissWithButtonIndex(ActionSheet& sheet, int buttonIndex) { (void)sheet, (void)buttonIndex; }
};

}  // namespace ui
