/*
 * Turns the argument list into a CommandLine in one pass from left to right, then checks the
 * combinations that can be judged only when all arguments are known. Options overwrite the
 * settings passed in, and a repeated option keeps its last value. Each mistake sets the error text
 * and gives up at once with an empty result. Nothing is carried out here: help and version are
 * just flags, so a mistake after --help is still reported as one.
 */
#include "app/CommandLine.h"

#include "platform/core/Device.h"
#include "platform/core/UserDefaults.h"

#include <cstdlib>
#include <string_view>

// The text is kept by hand, apart from parse, so a new option or a changed default, such as the
// three seconds of --at, must be edited here too. It ends in a newline, and main prints it as it
// is.
const char* CommandLine::usage() {
    return "Usage: tovix [OPTION]...\n"
           "       tovix defaults read [KEY]\n"
           "       tovix defaults write KEY [-bool] VALUE\n"
           "Browse a remote video catalogue, watch videos and keep downloaded copies.\n"
           "\n"
           "  --home DIR               keep the application's files in DIR\n"
           "                           (default $TOVIX_HOME, else $XDG_DATA_HOME/tovix)\n"
           "  --device iphone|ipad     the device to be (default iphone)\n"
           "  --scale 1|2              the screen's pixels per point (default 1)\n"
           "  --headless               run without a window\n"
           "  --screenshot FILE        write what the window shows to the PNG FILE and exit\n"
           "  --at SECONDS             when to take the screenshot (default 3)\n"
           "  --script FILE            act out the steps of FILE, one a line:\n"
           "                             at SECONDS tap X Y | drag X1 Y1 X2 Y2 SECONDS |\n"
           "                             pinch X Y FROM TO SECONDS |\n"
           "                             type TEXT | key Return|Backspace|Escape|Tab |\n"
           "                             screenshot FILE.png | dump FILE | quit\n"
           "                           (seconds from the start, coordinates in window points)\n"
           "  --catalogue URL          the catalogue server (TOVIX_CATALOGUE_URL)\n"
           "  --config URL             the advertising configuration server (TOVIX_CONFIG_URL)\n"
           "  --file-host NAME         the file-hosting site's name (TOVIX_FILE_HOST)\n"
           "  --analytics-key KEY      the usage-analytics key (TOVIX_ANALYTICS_KEY)\n"
           "  --fallback-ad-ids A,B    the two fallback advertising identifiers (TOVIX_FALLBACK_AD_IDS)\n"
           "  --verbose                with --version, also show the settings in use\n"
           "  --help                   show this help and exit\n"
           "  --version                show the version and exit\n"
           "\n"
           "The catalogue and configuration servers default to the demo server at http://127.0.0.1:8088.\n";
}

std::optional<CommandLine> CommandLine::parse(int argc, const char* const* argv, Settings settings,
                                              std::string& error) {
    CommandLine cl;
    cl.settings = std::move(settings);
    bool atGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Fetches the argument after the current option and moves i onto it, so the loop's own
        // step then goes past both. Whatever follows is taken as the value, even if it looks like
        // an option: "--home --verbose" names a directory "--verbose". At the end of the list it
        // returns null, which the callers turn into an empty result.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                error = "option '" + std::string(arg) + "' needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        if (arg == "--help") {
            cl.help = true;
        } else if (arg == "--version") {
            cl.version = true;
        } else if (arg == "--verbose") {
            cl.verbose = true;
        } else if (arg == "--headless") {
            cl.headless = true;
        } else if (arg == "--screenshot" || arg == "--at" || arg == "--script") {
            const char* v = value();
            if (!v) return std::nullopt;
            if (arg == "--script") {
                cl.script = v;
            } else if (arg == "--screenshot") {
                cl.screenshot = v;
            } else {
                char* end = nullptr;
                // Recorded apart from the number, since an explicit 3 cannot be told from the
                // default.
                atGiven = true;
                cl.at = std::strtod(v, &end);
                // strtod leaves end at v when it reads no number, and otherwise at the first
                // unread character, so "3s" is refused. The negated comparison also catches NaN,
                // for which >= is false. Zero and 3600 themselves are accepted.
                if (end == v || *end || !(cl.at >= 0) || cl.at > 3600) {
                    error = "--at wants a number of seconds";
                    return std::nullopt;
                }
            }
        } else if (arg == "--device" || arg == "--scale") {
            const char* v = value();
            if (!v) return std::nullopt;
            if (arg == "--device") {
                if (!core::Device::idiomNamed(v)) {
                    error = "--device wants iphone or ipad";
                    return std::nullopt;
                }
                cl.device = v;
            } else {
                std::string_view text = v;
                // Compared as text, so "2.0" is refused although it is the same number.
                if (text != "1" && text != "2") {
                    error = "--scale wants 1 or 2";
                    return std::nullopt;
                }
                cl.scale = text == "1" ? 1.0 : 2.0;
            }
        } else if (arg == "--home" || arg == "--catalogue" || arg == "--config" || arg == "--file-host" ||
                   arg == "--analytics-key" || arg == "--fallback-ad-ids") {
            const char* v = value();
            if (!v) return std::nullopt;
            if ((arg == "--catalogue" || arg == "--config") && !Settings::isServerAddress(v)) {
                error = std::string(arg) + " wants an http or https address such as " + Settings::demoServer;
                return std::nullopt;
            }
            // The outer condition has already matched the names, so the last branch can only be
            // --fallback-ad-ids. An option added to that condition needs its own branch before it,
            // or its value would be read as a pair of identifiers.
            if (arg == "--home") cl.home = v;
            else if (arg == "--catalogue") cl.settings.catalogueBaseURL = Settings::baseAddress(v);
            else if (arg == "--config") cl.settings.configBaseURL = Settings::baseAddress(v);
            else if (arg == "--file-host") cl.settings.fileHostName = v;
            else if (arg == "--analytics-key") cl.settings.analyticsKey = v;
            else if (!Settings::parseAdAppIDs(v, cl.settings.fallbackAdAppIDs)) {
                error = "--fallback-ad-ids wants two identifiers separated by a comma";
                return std::nullopt;
            }
        } else if (arg == "defaults" && cl.defaults.empty()) {
            // The rest of the line belongs to the command, which leaves i at argc and ends the
            // outer loop. Options such as --home must therefore stand before the word "defaults";
            // after it they count as words of the command.
            for (++i; i < argc; ++i) cl.defaults.emplace_back(argv[i]);
            // "write KEY -bool YES", in the manner of the defaults tool: the value must then be a boolean.
            if (cl.defaults.size() == 4 && cl.defaults[0] == "write" && cl.defaults[2] == "-bool") {
                // "write KEY -bool YES" becomes "write KEY YES", so index 2 is now the value and
                // the size check below sees three words.
                cl.defaults.erase(cl.defaults.begin() + 2);
                if (!core::UserDefaults::valueFromCommandLine(cl.defaults[2]).isBoolean()) {
                    error = "-bool wants YES, NO, true or false";
                    return std::nullopt;
                }
            }
            // The empty test must come first, as the others read element 0. "read" passes with one
            // or two words and "write" with exactly three, and runDefaultsCommand relies on these
            // counts when it indexes the words.
            if (cl.defaults.empty() || (cl.defaults[0] != "read" && cl.defaults[0] != "write") ||
                (cl.defaults[0] == "read" && cl.defaults.size() > 2) ||
                (cl.defaults[0] == "write" && cl.defaults.size() != 3)) {
                error = "use 'tovix defaults read [KEY]' or 'tovix defaults write KEY VALUE'";
                return std::nullopt;
            }
        } else {
            error = "unknown option '" + std::string(arg) + "'";
            return std::nullopt;
        }
    }
    // A flag that only qualifies another is refused alone: the program would start in full instead.
    if (cl.verbose && !cl.version) {
        error = "--verbose goes with --version";
        return std::nullopt;
    }
    if (atGiven && !cl.screenshot) {
        error = "--at goes with --screenshot";
        return std::nullopt;
    }
    if (cl.script && (cl.screenshot || !cl.defaults.empty())) {
        // When a script meets both a screenshot and "defaults", the screenshot message is the one
        // given.
        error = cl.screenshot ? "--script and --screenshot do not go together: a script takes its own screenshots"
                              : "--script runs the program: it does not go with 'defaults'";
        return std::nullopt;
    }
    return cl;
}
