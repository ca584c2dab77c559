#pragma once

#include "platform/ui/Forward.h"

// A view's frame read and written one component at a time, as the grid and its tiles use it.
// Setting one component keeps the other three.
float left(const ui::View& view);
float top(const ui::View& view);
float width(const ui::View& view);
float height(const ui::View& view);
float right(const ui::View& view);   // left + width
float bottom(const ui::View& view);  // top + height

void setLeft(ui::View& view, float left);
void setTop(ui::View& view, float top);
void setWidth(ui::View& view, float width);
void setHeight(ui::View& view, float height);
