#pragma once

#include "platform/ui/TestDriver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

// A file that holds what a test is expected to produce: a tree dump, a reference image. The test's result is
// compared with it; with TOVIX_UPDATE_EXPECTED=1 in the environment every expected file is written anew
// from what the tests produce instead, and the comparison passes.
class ExpectedFile {
public:
    static constexpr const char* kUpdateVariable = "TOVIX_UPDATE_EXPECTED";
    enum class Mode { Compare, Update };
    // Update when TOVIX_UPDATE_EXPECTED is 1.
    static Mode modeFromEnvironment();

    explicit ExpectedFile(std::filesystem::path path, Mode mode = modeFromEnvironment());

    const std::filesystem::path& path() const { return path_; }

    // The file holds exactly `text`; a failure shows the first line that differs.
    ::testing::AssertionResult matches(std::string_view text) const;
    // The driver's present frame matches the PNG within `tolerance` (ui::TestDriver::compareWithReference).
    ::testing::AssertionResult matchesFrame(ui::TestDriver& driver, const ui::TestDriver::Tolerance& tolerance = {}) const;

private:
    ::testing::AssertionResult written(bool ok) const;

    std::filesystem::path path_;
    Mode mode_;
};
