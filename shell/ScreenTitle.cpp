#include "shell/ScreenTitle.h"

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

#include <cmath>

std::shared_ptr<ui::Label> ScreenTitle::label(const std::string& text, ui::Size barSize) {
    auto title = ui::Label::create(ui::Rect(0, 0, std::trunc(barSize.width), std::trunc(barSize.height)));
    title->setBackgroundColor(ui::Color::clear());
    title->setTextColor(ui::Color::blackColor());
    title->setText(text);
    title->setFont(ui::Font::named("HelveticaNeue", kFontSize));
    title->setTextAlignment(ui::TextAlignment::Center);
    return title;
}
