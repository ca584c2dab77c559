#pragma once

struct CommandLine;

// The process's run of the application, once the command line has been read and the home and the device
// are set: makes the command line's settings current, launches the application with JXAppDelegate, shows
// its window (a desktop window, none with --headless or where no display is, or a screenshot after
// --at seconds) and runs the main run loop until the application terminates. Returns the exit status.
int runTovix(const CommandLine& commandLine);
