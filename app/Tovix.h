#pragma once

struct CommandLine;

// The process's run of the application, once the command line has been read and the home, the device and
// the display are set: makes the command line's settings current, starts the application with
// JXAppDelegate and runs the main run loop until the application terminates. Returns the exit status.
int runTovix(const CommandLine& commandLine);
