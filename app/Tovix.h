#pragma once

#include "platform/ui/Script.h"

#include <optional>

struct CommandLine;

// The process's run of the application, once the command line has been read and the home and the device
// are set: makes the command line's settings current, launches the application with JXAppDelegate, shows
// its window (a desktop window, none with --headless or where no display is, or a screenshot after
// --at seconds), plays the script if there is one, and runs the main run loop until the application
// terminates. Returns the exit status: 1 when a screenshot or a script's file could not be written.
int runTovix(const CommandLine& commandLine, std::optional<ui::Script> script = std::nullopt);
