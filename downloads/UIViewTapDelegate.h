#pragma once

#include "platform/ui/Forward.h"

class UIViewTap;

// Hears the taps on a UIViewTap, with the touch that ended each; every call is optional.
class UIViewTapDelegate {
public:
    virtual ~UIViewTapDelegate() = default;
    virtual void singleTapDetected(UIViewTap& view, const ui::Touch& touch) { (void)view, (void)touch; }
    virtual void doubleTapDetected(UIViewTap& view, const ui::Touch& touch) { (void)view, (void)touch; }
    virtual void tripleTapDetected(UIViewTap& view, const ui::Touch& touch) { (void)view, (void)touch; }
};
