/*
 * Replaces the drawing of navigation bars through two process-wide hooks: one paints the image and
 * sets the tint, the other leaves the standard background undrawn.
 */
#include "shell/UINavigationBarCategory.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"

void UINavigationBarCategory::install() {
    ui::NavigationBar::setDrawHook(&drawRect);
    ui::NavigationBar::setDrawBackgroundHook(&drawBackgroundInRect);
}

void UINavigationBarCategory::drawRect(ui::NavigationBar& bar, ui::GraphicsContext& context, const ui::Rect&) {
    // If the image cannot be found, the drawing is skipped but the tint is still set.
    if (auto image = ui::Image::named(kBackgroundImage)) context.drawImage(*image, {{0, 0}, bar.frame().size});
    bar.setTintColor(ui::Color::blueColor());
}

void UINavigationBarCategory::drawBackgroundInRect(ui::NavigationBar&, ui::GraphicsContext&, const ui::Rect&,
                                                   ui::BarStyle) {}
