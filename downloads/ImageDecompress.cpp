#include "downloads/ImageDecompress.h"

#include "platform/ui/Image.h"

#include <cairo.h>

// An image here holds decoded pixels from the moment it is made, so no decompression is left for the screen;
// what remains is to finish any drawing still pending on its surface before another thread draws it.
void decompress(const ui::Image* image) {
    if (!image || !image->cairoSurface()) return;
    cairo_surface_flush(image->cairoSurface());
}
