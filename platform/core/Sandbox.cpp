#include "platform/core/Sandbox.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>
#include <unistd.h>

namespace core {
namespace fs = std::filesystem;

namespace {

std::mutex& lock() {
    static std::mutex m;
    return m;
}

std::optional<fs::path>& homeSlot() {
    static std::optional<fs::path> home;
    return home;
}

std::optional<fs::path>& resourcesSlot() {
    static std::optional<fs::path> resources;
    return resources;
}

const char* env(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

fs::path defaultHome() {
    if (const char* h = env("TOVIX_HOME")) return h;
    if (const char* d = env("XDG_DATA_HOME")) return fs::path(d) / "tovix";
    if (const char* h = env("HOME")) return fs::path(h) / ".local/share/tovix";
    return fs::temp_directory_path() / "tovix";
}

void createFolders(const fs::path& home) {
    std::error_code ec;  // a folder that cannot be made shows up later as a failed file operation
    for (const char* sub : {"Documents", "Library/Caches", "Library/Preferences", "tmp"})
        fs::create_directories(home / sub, ec);
}

fs::path executableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

fs::path defaultResources() {
    if (const char* r = env("TOVIX_RESOURCES")) return r;
    fs::path exeDir = executableFolder();
    std::error_code ec;
    if (!exeDir.empty()) {
        for (const fs::path& candidate : {exeDir / "resources", exeDir.parent_path() / "share/tovix/resources"})
            if (fs::is_directory(candidate, ec)) return candidate;
    }
    return TOVIX_SOURCE_RESOURCES;
}

}  // namespace

void Sandbox::setHome(const fs::path& home) {
    std::lock_guard guard(lock());
    homeSlot() = fs::absolute(home);
    createFolders(*homeSlot());
}

const fs::path& Sandbox::home() {
    std::lock_guard guard(lock());
    if (!homeSlot()) {
        homeSlot() = fs::absolute(defaultHome());
        createFolders(*homeSlot());
    }
    return *homeSlot();
}

fs::path Sandbox::documents() { return home() / "Documents"; }
fs::path Sandbox::caches() { return home() / "Library/Caches"; }
fs::path Sandbox::preferences() { return home() / "Library/Preferences"; }
fs::path Sandbox::tmp() { return home() / "tmp"; }

void Sandbox::setResources(const fs::path& folder) {
    std::lock_guard guard(lock());
    resourcesSlot() = fs::absolute(folder);
}

const fs::path& Sandbox::resources() {
    std::lock_guard guard(lock());
    if (!resourcesSlot()) resourcesSlot() = defaultResources();
    return *resourcesSlot();
}

fs::path Sandbox::resource(std::string_view name) { return resources() / fs::path(name); }

}  // namespace core
