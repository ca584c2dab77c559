/*
 * Checks which fonts the program's own text gets, that fontconfig's default configuration stays
 * separate from them, and that a configuration file which cannot be loaded yields null. The first
 * test starts a child process for each environment variable and learns the result from its exit
 * code; the second loads files directly in the test process.
 */
#include "platform/ui/Font.h"
#include "platform/ui/FontConfiguration.h"
#include "tests/support/TemporaryFolder.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using ui::Font;
using ui::FontConfiguration;

namespace {

const std::string monospaceFonts = TOVIX_TEST_FIXTURES "/monospace-fonts.conf";

// The family fontconfig's default configuration gives "HelveticaNeue", as a library of the process asking it
// would get it.
std::string defaultConfigurationFamily() {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("HelveticaNeue"));
    // A null configuration means fontconfig's current default one, which is what this function
    // asks about. Both substitutions must come before the match, as they apply the configuration's
    // rules and fill in what the pattern leaves open.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* family = nullptr;
    // The family string belongs to the match, so it is copied before the match is destroyed.
    // Without a match the name is empty.
    std::string name = match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch
                           ? reinterpret_cast<const char*>(family) : "";
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return name;
}

// Each case runs in a process of its own, whose environment it sets before any text is measured.
TEST(FontConfiguration, TheProgramsTextHasItsOwnFontsAndTheEnvironmentStaysAsItWas) {
    // This style runs the test program afresh for each child. A plain fork would inherit any font
    // configuration the parent had already loaded.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* variable;
        const char* programFamily;
        const char* defaultFamily;  // null: the machine's, whatever it is
    };
    // FONTCONFIG_FILE moves only the default configuration to the monospace family, while
    // TOVIX_FONTCONFIG moves only the program's text.
    for (const Case& c : {Case{"FONTCONFIG_FILE", "Liberation Sans", "Liberation Mono"},
                          Case{"TOVIX_FONTCONFIG", "Liberation Mono", nullptr}}) {
        // The child exits with 0 only if every check held. The empty pattern accepts whatever it
        // prints to stderr, which is there to explain a failure.
        EXPECT_EXIT(
            {
                const char* before = std::getenv("FONTCONFIG_FILE");
                const std::string expected = std::string(c.variable) == "FONTCONFIG_FILE" ? monospaceFonts
                                             : before                                   ? before
                                                                                        : "unset";
                ::unsetenv("TOVIX_FONTCONFIG");  // the developer's own, if any
                ::setenv(c.variable, monospaceFonts.c_str(), 1);
                const Font font = Font::named("HelveticaNeue", 12);
                bool right = font.resolvedFamily() == c.programFamily && font.measure("Sunset").width > 0;
                const char* after = std::getenv("FONTCONFIG_FILE");
                right = right && expected == (after ? after : "unset");
                right = right && (!c.defaultFamily || defaultConfigurationFamily() == c.defaultFamily);
                std::fprintf(stderr, "text in %s, FONTCONFIG_FILE %s, default configuration's %s\n",
                             font.resolvedFamily().c_str(), after ? after : "unset", defaultConfigurationFamily().c_str());
                std::exit(right ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << c.variable;
    }
}

TEST(FontConfiguration, AFileThatCannotBeLoadedGivesNoConfiguration) {
    const TemporaryFolder folder("tovix-fontconfig");
    // The temporary stream closes at the end of the statement, so the malformed file is complete
    // on disk before it is loaded.
    std::ofstream(folder / "garbage.conf") << "<fontconfig><dir>unclosed";
    for (const std::filesystem::path& file : {folder / "missing.conf", folder / "garbage.conf"}) {
        FcConfig* config = FontConfiguration::load(file);
        EXPECT_EQ(config, nullptr) << file;
        if (config) FcConfigDestroy(config);
    }
    // A good file must load, or the null results above would prove nothing. The caller owns the
    // configuration and destroys it.
    FcConfig* config = FontConfiguration::load(monospaceFonts);
    ASSERT_NE(config, nullptr);
    FcConfigDestroy(config);
    EXPECT_NE(FontConfiguration::program(), nullptr) << "resources/fonts.conf is not found or does not load";
}

}  // namespace
