/*
 * Finds one font file, loads it into a configuration kept for the life of the process, and gives
 * that to each Pango font map made here. When there is no such configuration, the map keeps
 * fontconfig's default.
 */
#include "platform/ui/FontConfiguration.h"

#include "platform/core/Sandbox.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cstdlib>
#include <optional>

namespace ui {

namespace {

std::optional<std::filesystem::path> programFile() {
    // This path is not checked for existence: if it names nothing, load() fails and the files
    // below are not tried.
    if (const char* own = std::getenv("TOVIX_FONTCONFIG"); own && *own) return std::filesystem::path(own);
    // A resources folder of images only (a test's) still measures with our fonts: the source tree's file.
    for (const std::filesystem::path& file :
         {core::Sandbox::resource("fonts.conf"), std::filesystem::path(TOVIX_SOURCE_RESOURCES) / "fonts.conf"}) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) return file;
    }
    return std::nullopt;
}

}  // namespace

FcConfig* FontConfiguration::load(const std::filesystem::path& file) {
    FcConfig* config = FcConfigCreate();
    if (!config) return nullptr;
    const auto* name = reinterpret_cast<const FcChar8*>(file.c_str());
    if (!FcConfigParseAndLoad(config, name, FcTrue) || !FcConfigBuildFonts(config)) {
        FcConfigDestroy(config);
        return nullptr;
    }
    return config;
}

FcConfig* FontConfiguration::program() {
    // Runs once, even with several threads calling, and a null result is kept too: a failed load
    // is not tried again.
    static FcConfig* const config = [] {
        std::optional<std::filesystem::path> file = programFile();
        return file ? load(*file) : nullptr;
    }();
    return config;
}

PangoFontMap* FontConfiguration::createFontMap() {
    PangoFontMap* map = pango_cairo_font_map_new();
    if (FcConfig* config = program(); config && PANGO_IS_FC_FONT_MAP(map))
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
    return map;
}

}  // namespace ui
