#pragma once

#include <optional>
#include <string>

// Where the downloads screen keeps its files, and the move of files left in the older location.
class DownloadsFolder {
public:
    // Where things are. standard() names the real ones; tests name folders of their own.
    struct Locations {
        // Something here means the program runs installed as a system application.
        std::string systemApplication;
        std::string systemDownloads;
        std::string documents;
        // The folder older versions downloaded into.
        std::string olderLocation;

        static Locations standard();
    };

    struct Choice {
        // The downloads folder: where the screen starts.
        std::string saveTo;
        // The downloads folder as the screen stores it: none in the system-application installation.
        std::optional<std::string> stored;
    };

    static constexpr const char* kSystemApplicationPath = "/Applications/Tovix.app";
    static constexpr const char* kSystemDownloadsFolder = "/var/mobile/Media/Downloads/Tovix";

    // The system-application installation gets its downloads folder created (an error ignored) and
    // nothing migrated; otherwise the documents folder is chosen and the older location migrated into it.
    static Choice choose(const Locations& locations);

    // Moves every item of `olderLocation` (walked deeply, folders before their content) to the same
    // relative path in `saveTo`, never replacing anything, and marks each target as excluded from backup
    // whether or not its move succeeded. Stops at the first move that fails, which keeps the older
    // location for the next launch to try again; otherwise removes it. Items inside a folder that was
    // moved whole went with it and are not tried again. True when the older location was removed.
    static bool migrate(const std::string& olderLocation, const std::string& saveTo);
};
