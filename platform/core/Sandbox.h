#pragma once

#include <filesystem>
#include <string_view>

namespace core {

// The application's container on disk and its read-only resources.
//   home:       --home DIR (setHome), else $TOVIX_HOME, else $XDG_DATA_HOME/tovix, else ~/.local/share/tovix
//   resources:  setResources, else $TOVIX_RESOURCES, else beside the binary, else the installed share
//               folder, else the source tree the binary was built from
class Sandbox {
public:
    // Makes `home` the container and creates its folders. Tests give every case a fresh one.
    static void setHome(const std::filesystem::path& home);
    static const std::filesystem::path& home();
    static std::filesystem::path documents();     // home/Documents
    static std::filesystem::path caches();        // home/Library/Caches
    static std::filesystem::path preferences();   // home/Library/Preferences
    static std::filesystem::path tmp();           // home/tmp

    static void setResources(const std::filesystem::path& folder);
    static const std::filesystem::path& resources();
    // The path of a resource by its name ("home.png"); the file need not exist.
    static std::filesystem::path resource(std::string_view name);
};

}  // namespace core
