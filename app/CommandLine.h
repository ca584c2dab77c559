#pragma once

#include "shell/Settings.h"

#include <optional>
#include <string>
#include <vector>

// What the command line asks of the program.
struct CommandLine {
    bool help = false;
    bool version = false;
    bool verbose = false;
    std::optional<std::string> home;
    std::optional<std::string> device;  // "iphone" or "ipad"
    std::optional<double> scale;        // 1 or 2
    bool headless = false;              // no window
    std::optional<std::string> screenshot;  // write what the window shows to this PNG, then exit
    double at = 3;                      // seconds after the launch for the screenshot
    std::optional<std::string> script;  // a scripted run (ui::Script) from this file
    std::vector<std::string> defaults;  // "defaults read|write KEY [VALUE]"
    Settings settings;

    // Parses the arguments over the given settings; on a mistake returns nothing and says why in `error`.
    static std::optional<CommandLine> parse(int argc, const char* const* argv, Settings settings,
                                            std::string& error);
    static const char* usage();
};
