#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Shadow.h"

namespace ui {

// The look of a view that the renderer composes around its drawing: rounded corners, clipping,
// shadow and border. Every view owns one; its background colour and clipping are the view's own.
class Layer {
public:
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    View& view() const { return owner_; }

    float cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(float radius);
    // The same setting as the view's clipsToBounds.
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks);

    const Shadow& shadow() const { return shadow_; }
    Size shadowOffset() const { return shadow_.offset; }
    void setShadowOffset(Size offset);
    float shadowRadius() const { return shadow_.radius; }
    void setShadowRadius(float radius);
    float shadowOpacity() const { return shadow_.opacity; }
    void setShadowOpacity(float opacity);
    Color shadowColor() const { return shadow_.color; }
    void setShadowColor(const Color& color);

    float borderWidth() const { return borderWidth_; }
    void setBorderWidth(float width);
    Color borderColor() const { return borderColor_; }
    void setBorderColor(const Color& color);

    // The same colour as the view's backgroundColor (and animated like it).
    Color backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const Color& color);

private:
    friend class View;
    explicit Layer(View& owner) : owner_(owner) {}
    void changed();

    View& owner_;
    float cornerRadius_ = 0;
    bool masksToBounds_ = false;
    Shadow shadow_;
    float borderWidth_ = 0;
    Color borderColor_ = Color::blackColor();
    Color backgroundColor_;
};

}  // namespace ui
