/*
 * Finds and remembers two places on disk: the writable home folder and the resources folder. Each
 * sits in an optional slot behind one shared mutex, filled either by an explicit set call or, on
 * first request, from the environment or the program's own location. Once filled, a slot changes
 * only through its setter, so later changes to the environment go unnoticed. The folder getters
 * build on home(), so calling one of them first also settles the home and creates its folders.
 */
#include "platform/core/Sandbox.h"

#include <cstdio>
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
    // A variable set to an empty string counts as unset, so the next choice in the callers' order
    // gets its turn.
    return value && *value ? value : nullptr;
}

// The folders inside `home`, made when missing; false and the reason when one cannot be.
bool createFolders(const fs::path& home, std::string* error) {
    for (const char* sub : {"Documents", "Library/Caches", "Library/Preferences", "tmp"}) {
        std::error_code ec, unused;
        fs::create_directories(home / sub, ec);
        // The result decides, not the error code: a folder that is there is good enough, whatever
        // create_directories reported.
        if (!fs::is_directory(home / sub, unused)) {
            if (error)
                *error = "cannot make the folder " + (home / sub).string() + ": " + (ec ? ec.message() : "in the way");
            return false;
        }
    }
    return true;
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
        // For a binary in /usr/bin these are /usr/bin/resources and /usr/share/tovix/resources, in
        // that order.
        for (const fs::path& candidate : {exeDir / "resources", exeDir.parent_path() / "share/tovix/resources"})
            if (fs::is_directory(candidate, ec)) return candidate;
    }
    return TOVIX_SOURCE_RESOURCES;
}

}  // namespace

bool Sandbox::setHome(const fs::path& home, std::string* error) {
    std::error_code ec;
    fs::path absolute = home.empty() ? fs::path() : fs::absolute(home, ec);
    if (absolute.empty()) {
        if (error) *error = home.empty() ? "the home folder's name is empty" : ec.message();
        return false;
    }
    // The folders are made before the lock is taken and the slot written, so a failure leaves the
    // former home in force.
    if (!createFolders(absolute, error)) return false;
    std::lock_guard guard(lock());
    homeSlot() = std::move(absolute);
    return true;
}

std::optional<fs::path> Sandbox::environmentHome(std::string* error) {
    if (const char* h = env("TOVIX_HOME")) return h;
    if (const char* d = env("XDG_DATA_HOME")) return fs::path(d) / "tovix";
    if (const char* h = env("HOME")) return fs::path(h) / ".local/share/tovix";
    if (error) *error = "none of TOVIX_HOME, XDG_DATA_HOME and HOME is set";
    return std::nullopt;
}

const fs::path& Sandbox::home() {
    std::lock_guard guard(lock());
    if (!homeSlot()) {
        std::string error;
        // environmentHome() takes no lock, which matters here: the mutex is already held and is
        // not recursive.
        std::optional<fs::path> home = environmentHome(&error);
        if (!home) {
            // Never a shared folder such as the temporary one: another user could have prepared it.
            std::fprintf(stderr, "Sandbox::home(): %s; call Sandbox::setHome() first\n", error.c_str());
            std::abort();
        }
        std::error_code ec;
        homeSlot() = fs::absolute(*home, ec);
        createFolders(*homeSlot(), nullptr);  // a folder that cannot be made shows up as a failed file operation
    }
    return *homeSlot();
}

fs::path Sandbox::documents() { return home() / "Documents"; }
fs::path Sandbox::caches() { return home() / "Library/Caches"; }
fs::path Sandbox::preferences() { return home() / "Library/Preferences"; }
fs::path Sandbox::tmp() { return home() / "tmp"; }

void Sandbox::setResources(const fs::path& folder) {
    std::lock_guard guard(lock());
    // Made absolute at once, so a later change of the working directory does not move the
    // resources.
    resourcesSlot() = fs::absolute(folder);
}

const fs::path& Sandbox::resources() {
    std::lock_guard guard(lock());
    if (!resourcesSlot()) resourcesSlot() = defaultResources();
    return *resourcesSlot();
}

fs::path Sandbox::resource(std::string_view name) { return resources() / fs::path(name); }

}  // namespace core
