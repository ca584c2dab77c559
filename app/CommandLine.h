#pragma once

#include "app/Settings.h"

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
    std::vector<std::string> defaults;  // "defaults read|write KEY [VALUE]"
    Settings settings;

    // Parses the arguments over the given settings; on a mistake returns nothing and says why in `error`.
    static std::optional<CommandLine> parse(int argc, const char* const* argv, Settings settings,
                                            std::string& error);
    static const char* usage();
};
