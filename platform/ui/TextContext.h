#pragma once

typedef struct _PangoContext PangoContext;

namespace ui {

// The Pango context every text of the calling thread is measured and drawn through: the program's fonts
// (a font map of FontConfiguration's), an identity matrix at 72 dpi (a point is a unit), hint metrics off
// and unrounded glyph positions, so a layout is the same at every device scale. Pango objects are not
// shared between threads, and making them per call costs more than the layout itself, so each thread has
// one, kept until it ends.
class TextContext {
public:
    static PangoContext* forThisThread();
};

}  // namespace ui
