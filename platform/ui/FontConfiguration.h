#pragma once

#include <filesystem>

typedef struct _FcConfig FcConfig;
typedef struct _PangoFontMap PangoFontMap;

namespace ui {

// The fonts the program's text is measured and drawn with: resources/fonts.conf (the Liberation fonts under
// the phone's family names, so that text measures the same on every machine), or the file $TOVIX_FONTCONFIG
// names, loaded once into a fontconfig configuration of the program's own and handed to every font map its
// text goes through. No environment variable is changed, and fontconfig's default configuration is left
// alone: a FONTCONFIG_FILE of the user's still rules it, for the other libraries and for the programs Tovix
// starts, but not for the program's own text.
class FontConfiguration {
public:
    // Null when there is no file of ours or it cannot be loaded (fontconfig says why on stderr): the text then
    // uses fontconfig's default configuration. Any thread; loaded on the first call and never released.
    static FcConfig* program();

    // A new Pango font map with the program's fonts, for the caller to release. The program's text is laid
    // out and drawn only through font maps made here: Pango's default font map knows nothing of our fonts.
    static PangoFontMap* createFontMap();

    // A fresh configuration from one file, with its fonts scanned, for the caller to release
    // (FcConfigDestroy); null when the file cannot be read or parsed.
    static FcConfig* load(const std::filesystem::path& file);
};

}  // namespace ui
