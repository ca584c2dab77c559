/*
 * Switches the process-wide resources folder to one inside a temporary folder and back again on
 * destruction, dropping cached named images after each switch.
 */
#include "tests/support/ScopedResources.h"

#include "platform/core/Sandbox.h"
#include "platform/ui/Image.h"

#include <fstream>

namespace fs = std::filesystem;

ScopedResources::ScopedResources(Contents contents)
    : temporary_("tovix-resources"), previous_(core::Sandbox::resources()), folder_(temporary_ / "resources") {
    // folder_ does not exist yet, so the recursive copy creates it as well. The copy reads
    // previous_, which was taken before the switch below.
    if (contents == Contents::CopyOfCurrent)
        fs::copy(previous_, folder_, fs::copy_options::recursive);
    else
        fs::create_directory(folder_);
    core::Sandbox::setResources(folder_);
    ui::Image::clearNamedCache();
}

ScopedResources::~ScopedResources() {
    core::Sandbox::setResources(previous_);
    ui::Image::clearNamedCache();
}

void ScopedResources::add(const std::string& name, std::span<const std::uint8_t> bytes) const {
    std::ofstream out(folder_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
