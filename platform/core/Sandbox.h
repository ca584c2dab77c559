#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// The application's container on disk and its read-only resources.
//   home:       --home DIR (setHome), else $TOVIX_HOME, else $XDG_DATA_HOME/tovix, else ~/.local/share/tovix;
//               never a shared folder such as the temporary one, where another user could prepare it
//   resources:  setResources, else $TOVIX_RESOURCES, else beside the binary, else the installed share
//               folder, else the source tree the binary was built from
class Sandbox {
public:
    // Makes `home` the container and creates its folders. False, with the reason in `error` when given,
    // when it cannot be one (an empty name, folders that cannot be made); the home stays as it was. Tests
    // give every case a fresh one.
    static bool setHome(const std::filesystem::path& home, std::string* error = nullptr);
    // The container the environment names, or none (and why) when TOVIX_HOME, XDG_DATA_HOME and HOME
    // are all unset or empty.
    static std::optional<std::filesystem::path> environmentHome(std::string* error = nullptr);
    // The home set, else the environment's, made on first use. With neither the process stops with a
    // message: the program refuses to start that way, so only code that forgot setHome() meets it.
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
