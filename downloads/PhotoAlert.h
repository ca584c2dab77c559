#pragma once

#include <memory>
#include <string>

namespace ui {
class View;
}

// A small alert over the key window: a title, a message and one button that closes it. Answers the alert's
// view (null without a key window). Main thread.
std::shared_ptr<ui::View> showPhotoAlert(const std::string& title, const std::string& message,
                                         const std::string& cancelButtonTitle);
