#include "app/Tovix.h"

#include "app/CommandLine.h"
#include "app/JXAppDelegate.h"
#include "platform/ui/Application.h"

#include <memory>

int runTovix(const CommandLine& commandLine) {
    Settings::current() = commandLine.settings;
    return ui::Application::run(std::make_shared<JXAppDelegate>(Settings::current()));
}
