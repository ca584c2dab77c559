#pragma once

#include "platform/ui/Forward.h"

#include <memory>
#include <string>

namespace ui {

// What an interface file is loaded for: it takes the file's outlets and handles its actions.
class InterfaceOwner {
public:
    virtual ~InterfaceOwner() = default;
    // The view made for the outlet `name`, once the whole file has loaded.
    virtual void setOutlet(const std::string& name, std::shared_ptr<View> view) = 0;
    // A control event the file wired to `action`.
    virtual void performAction(const std::string& action, Control& sender) = 0;
};

}  // namespace ui
