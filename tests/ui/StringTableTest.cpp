/*
 * Checks that a table of quoted "key" = "value"; entries is parsed as a whole or not at all, and
 * that a lookup falls back first to the given default, then to the key.
 */
#include "platform/ui/StringTable.h"

#include <gtest/gtest.h>

namespace {

TEST(StringTable, ParsesEntriesCommentsAndEscapes) {
    auto entries = ui::StringTable::parse("/* a\n comment */ \"Cancel\" = \"Annuler\";\n// line\n"
                                          "\"q\\\"uote\" = \"a\\nb\\\\\";");
    ASSERT_TRUE(entries);
    EXPECT_EQ(entries->size(), 2u);
    EXPECT_EQ(entries->at("Cancel"), "Annuler");
    EXPECT_EQ(entries->at("q\"uote"), "a\nb\\");
}

TEST(StringTable, MalformedTextGivesNothing) {
    // In order: no semicolon, no equals sign, an unclosed string, an unclosed comment, an unknown
    // escape and unquoted words. Blank text, by contrast, is a valid table.
    for (const char* text : {"\"a\" = \"b\"", "\"a\" \"b\";", "\"a\" = \"b", "/* open", "\"a\" = \"\\x\";", "a = b;"})
        EXPECT_FALSE(ui::StringTable::parse(text)) << text;
    EXPECT_TRUE(ui::StringTable::parse(" \n"));
}

TEST(StringTable, LooksUpTheProgramsTableWithItsFallBacks) {
    EXPECT_EQ(ui::StringTable::localizedString("Cancel", ""), "Cancel");
    EXPECT_EQ(ui::StringTable::localizedString("no such key", "given"), "given");
    EXPECT_EQ(ui::StringTable::localizedString("no such key"), "no such key");
    EXPECT_EQ(ui::StringTable::localizedString("Cancel", "x", "NoSuchTable"), "x");
}

}  // namespace
