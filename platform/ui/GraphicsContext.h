#pragma once

#include "platform/ui/ContentMode.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Geometry.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

struct _cairo;
struct _cairo_surface;

namespace ui {

struct Shadow;
struct TextStyle;

// Drawing in points onto an ARGB32 surface of `scale` pixels per point (Cairo underneath). Pattern colours
// tile from the origin of the current user space, so a renderer that translates to a view's origin before
// filling its bounds tiles the pattern from the view's corner.
class GraphicsContext {
public:
    // A new transparent surface of size × scale pixels (rounded up).
    GraphicsContext(Size size, float scale);
    // Draws onto an existing ARGB32 surface (a display's frame buffer); keeps a reference to it.
    GraphicsContext(_cairo_surface* target, float scale);
    ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    float scale() const { return scale_; }
    int pixelWidth() const;
    int pixelHeight() const;

    void save();
    void restore();
    void translate(float dx, float dy);
    // Scales user space by `factor` both ways (a view's transform scale).
    void scaleBy(float factor);
    void clip(const Rect& rect);
    void clipRounded(const Rect& rect, float cornerRadius);

    // Everything drawn until the matching endLayer() is composited once, at `alpha`.
    void beginLayer(float alpha);
    void endLayer();

    void clear(const Color& color);  // replaces every pixel, ignoring the clip's antialiasing
    void fill(const Rect& rect, const Color& color);
    void fillRounded(const Rect& rect, float cornerRadius, const Color& color);
    void strokeLine(Point from, Point to, float width, const Color& color);
    void strokeRect(const Rect& rect, float width, const Color& color);
    // A line of `width` along the inside of the rounded rectangle's edge, as a layer's border.
    void strokeRoundedInside(const Rect& rect, float cornerRadius, float width, const Color& color);
    // The shadow that a rounded rectangle would cast, drawn without the shape itself.
    void drawShadow(const Rect& shape, float cornerRadius, const Shadow& shadow);

    // A resizable image keeps its caps and stretches its middle over the rectangle that the mode gives.
    // Fast filtering takes the nearest pixel: for a frame that must not wait for a large image to be filtered.
    enum class Filter { Good, Fast };
    void drawImage(const Image& image, const Rect& rect, ContentMode mode = ContentMode::ScaleToFill,
                   float alpha = 1, Filter filter = Filter::Good);
    // The size in device pixels of a size in points at the current transformation.
    Size deviceSize(Size size) const;
    // Lays the text out as Font::measure() does for the rectangle's width, the style's lines and its
    // line-break mode, and draws it aligned in the rectangle; returns the number of lines drawn.
    int drawText(std::string_view text, const Rect& rect, const TextStyle& style);

    // Reading back, in device pixels: premultiplied ARGB32, 0 outside the surface.
    std::uint32_t pixel(int x, int y) const;
    bool writePng(const std::filesystem::path& path) const;
    std::shared_ptr<const Image> makeImage() const;

    // For drawing code that needs Cairo itself (the web view's container); balance any state you change.
    _cairo* cairo() const { return cr_; }
    _cairo_surface* surface() const { return surface_; }

private:
    _cairo_surface* surface_ = nullptr;
    _cairo* cr_ = nullptr;
    float scale_ = 1;
    std::vector<float> layerAlphas_;
};

}  // namespace ui
