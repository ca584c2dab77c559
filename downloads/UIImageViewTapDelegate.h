#pragma once

#include "platform/ui/Forward.h"

class UIImageViewTap;

// Hears the taps on a UIImageViewTap, with the touch that ended each; every call is optional.
class UIImageViewTapDelegate {
public:
    virtual ~UIImageViewTapDelegate() = default;
    virtual void singleTapDetected(UIImageViewTap& imageView, const ui::Touch& touch) { (void)imageView, (void)touch; }
    virtual void doubleTapDetected(UIImageViewTap& imageView, const ui::Touch& touch) { (void)imageView, (void)touch; }
    virtual void tripleTapDetected(UIImageViewTap& imageView, const ui::Touch& touch) { (void)imageView, (void)touch; }
};
