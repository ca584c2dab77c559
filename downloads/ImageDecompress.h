#pragma once

#include "platform/ui/Forward.h"

// Does ahead, on the calling thread, the work that would otherwise fall to the main thread when the image first
// reaches the screen. A null image does nothing.
void decompress(const ui::Image* image);
