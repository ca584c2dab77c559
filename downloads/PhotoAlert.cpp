/*
 * Lays a dimming cover over the whole key window, centres a box with the title, message and button
 * on it, and returns the cover. The window's view tree keeps the alert alive, so the caller may
 * ignore the result; pressing the button takes the cover out of the window again.
 */
#include "downloads/PhotoAlert.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include <cmath>

namespace {

constexpr float kBoxWidth = 284, kBoxHeight = 140;

}  // namespace

std::shared_ptr<ui::View> showPhotoAlert(const std::string& title, const std::string& message,
                                         const std::string& cancelButtonTitle) {
    auto window = ui::Application::sharedApplication()->keyWindow();
    if (!window) return nullptr;
    const ui::Rect area = window->bounds();
    auto cover = ui::View::create(area);
    cover->setBackgroundColor(ui::Color::white(0, 0.4f));
    cover->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);

    // Rounded down so that an odd difference leaves no edge on a half point: a window 375 wide
    // gives 45.5, so x is 45.
    auto box = ui::View::create({std::floor((area.width() - kBoxWidth) / 2), std::floor((area.height() - kBoxHeight) / 2),
                                 kBoxWidth, kBoxHeight});
    box->setBackgroundColor(ui::Color::rgba(0.1f, 0.15f, 0.35f, 0.95f));
    box->layer().setCornerRadius(8);
    cover->addSubview(box);

    auto titleLabel = ui::Label::create({12, 12, kBoxWidth - 24, 24});
    titleLabel->setText(title);
    titleLabel->setFont(ui::Font::boldSystemFont(18));
    titleLabel->setTextColor(ui::Color::whiteColor());
    titleLabel->setBackgroundColor(ui::Color::clear());
    titleLabel->setTextAlignment(ui::TextAlignment::Center);
    box->addSubview(titleLabel);

    auto messageLabel = ui::Label::create({12, 40, kBoxWidth - 24, 44});
    messageLabel->setText(message);
    messageLabel->setFont(ui::Font::systemFont(15));
    messageLabel->setTextColor(ui::Color::whiteColor());
    messageLabel->setBackgroundColor(ui::Color::clear());
    messageLabel->setTextAlignment(ui::TextAlignment::Center);
    messageLabel->setNumberOfLines(0);
    box->addSubview(messageLabel);

    // Starts at 140 - 52 = 88 and ends at 128, leaving the same 12 points below it as at its
    // sides.
    auto button = ui::Button::create(ui::Rect{12, kBoxHeight - 52, kBoxWidth - 24, 40});
    button->setTitle(cancelButtonTitle, ui::ControlState::Normal);
    button->setBackgroundColor(ui::Color::white(1, 0.2f));
    button->layer().setCornerRadius(6);
    // The button sits inside the cover, so a strong pointer in its action would form a cycle and
    // keep the cover alive after it was closed.
    std::weak_ptr<ui::View> weakCover = cover;
    button->addTarget(
        weakCover, [weakCover](ui::Control&) {
            if (auto c = weakCover.lock()) c->removeFromSuperview();
        },
        ui::ControlEvent::TouchUpInside);
    box->addSubview(button);

    window->addSubview(cover);
    return cover;
}
