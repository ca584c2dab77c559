/*
 * Makes a navigation bar's title label and puts it in place. The decorating step measures the bar,
 * has the label built to that size, installs it as the screen's title view and then dresses the
 * bar itself.
 */
#include "shell/ScreenTitle.h"

#include "shell/BarShadowStrip.h"

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Label.h"

#include <cmath>

std::shared_ptr<ui::Label> ScreenTitle::label(const std::string& text, ui::Size barSize) {
    // Fractions of a point are cut off, not rounded: a bar 320.5 wide gives a label 320 wide.
    auto title = ui::Label::create(ui::Rect(0, 0, std::trunc(barSize.width), std::trunc(barSize.height)));
    title->setBackgroundColor(ui::Color::clear());
    title->setTextColor(ui::Color::blackColor());
    title->setText(text);
    title->setFont(ui::Font::named("HelveticaNeue", kFontSize));
    title->setTextAlignment(ui::TextAlignment::Center);
    return title;
}

std::shared_ptr<ui::Label> ScreenTitle::decorate(ui::ViewController& screen, const std::string& text) {
    const auto navigation = screen.navigationController();
    const std::shared_ptr<ui::NavigationBar> bar = navigation ? navigation->navigationBar() : nullptr;
    // Without a navigation controller there is no bar to measure, so the label gets a zero size
    // but is still installed and returned.
    auto title = label(text, bar ? bar->frame().size : ui::Size{});
    screen.navigationItem()->setTitleView(title);
    if (bar) {
        const auto& background = bar->backgroundView();
        background->setImage(ui::Image::named("navbar_background.png"));
        BarShadowStrip::addOnce(*background, bar->frame().width());
    }
    return title;
}
