/*
 * Runs the defaults command inside the test process, with temporary files in place of its two
 * output streams, and checks the exit status and the text. A written value has to survive a reload
 * of the standard defaults, and a missing key has to give status 1 with its name in the error
 * text.
 */
#include "app/DefaultsCommand.h"
#include "platform/core/UserDefaults.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

struct Output {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    ~Output() { std::fclose(out), std::fclose(err); }
    static std::string read(std::FILE* f) {
        std::rewind(f);
        std::string text;
        for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
        return text;
    }
};

// Every case has a fresh home and user defaults (FreshProcess).
using DefaultsCommand = ::testing::Test;

}  // namespace

TEST_F(DefaultsCommand, WritesWhatTheProgramReadsBack) {
    struct Case { const char* text; const char* shown; };
    for (Case c : {Case{"YES", "1"}, Case{"42", "42"}, Case{"Server Off", "Server Off"}}) {
        Output o;
        ASSERT_EQ(runDefaultsCommand({"write", "key", c.text}, o.out, o.err), 0) << Output::read(o.err);
        core::UserDefaults::reloadStandard();  // what a later start of the program sees
        ASSERT_EQ(runDefaultsCommand({"read", "key"}, o.out, o.err), 0);
        // The whole file is compared, so the write before the read must print nothing there. YES
        // comes back as 1.
        EXPECT_EQ(Output::read(o.out), std::string(c.shown) + "\n");
    }
    EXPECT_TRUE(core::UserDefaults::standard().objectForKey("key"));
}

TEST_F(DefaultsCommand, ReadingAMissingKeyFails) {
    Output o;
    EXPECT_EQ(runDefaultsCommand({"read", "nothing"}, o.out, o.err), 1);
    EXPECT_NE(Output::read(o.err).find("nothing"), std::string::npos);
}
