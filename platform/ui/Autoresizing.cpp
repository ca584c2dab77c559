#include "platform/ui/Autoresizing.h"

namespace ui {

namespace {

// One axis: the view spans [origin, origin + length) inside a superview of length `oldLength`.
void resizeAxis(float& origin, float& length, float oldLength, float newLength, bool flexLead, bool flexSize,
                bool flexTrail) {
    float delta = newLength - oldLength;
    if (delta == 0 || !(flexLead || flexSize || flexTrail)) return;
    float lead = origin, trail = oldLength - origin - length;
    // Negative parts (a view hanging over an edge) take no share by their length.
    auto part = [](bool flexible, float value) { return flexible ? (value > 0 ? value : 0.0f) : 0.0f; };
    float total = part(flexLead, lead) + part(flexSize, length) + part(flexTrail, trail);
    int count = int(flexLead) + int(flexSize) + int(flexTrail);
    auto share = [&](bool flexible, float value) {
        if (!flexible) return 0.0f;
        return total > 0 ? delta * part(true, value) / total : delta / float(count);
    };
    float leadShare = share(flexLead, lead), sizeShare = share(flexSize, length);
    origin += leadShare;
    length += sizeShare;
}

}  // namespace

Rect autoresizedFrame(const Rect& frame, AutoresizingMask mask, Size oldSize, Size newSize) {
    using namespace Autoresizing;
    Rect r = frame;
    resizeAxis(r.origin.x, r.size.width, oldSize.width, newSize.width, mask & FlexibleLeftMargin,
               mask & FlexibleWidth, mask & FlexibleRightMargin);
    resizeAxis(r.origin.y, r.size.height, oldSize.height, newSize.height, mask & FlexibleTopMargin,
               mask & FlexibleHeight, mask & FlexibleBottomMargin);
    return r;
}

}  // namespace ui
