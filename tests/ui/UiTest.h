#pragma once

#include "platform/core/RunLoop.h"
#include "platform/ui/View.h"
#include "tests/support/FreshProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Every case runs on the manual clock and ends its animations and layouts while its views still live; the
// rest of the process's state is fresh for every case (FreshProcess).
class UiTest : public ::testing::Test {
protected:
    core::RunLoop& loop = core::RunLoop::main();
    std::vector<std::string> log;

    void SetUp() override { FreshProcess::useManualClock(); }
    void TearDown() override {
        ui::View::finishAllAnimations();
        ui::View::flushPendingLayouts();
    }
    void advance(core::TimeInterval seconds) { loop.advance(seconds); }
};

// Equal neighbours of a log merged into one entry followed by "+": the order, not the count, of a
// run of scroll steps.
inline std::vector<std::string> collapsed(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (i + 1 < log.size() && log[i + 1] == log[i]) {
            out.push_back(log[i] + "+");
            while (i + 1 < log.size() && log[i + 1] == log[i]) ++i;
        } else {
            out.push_back(log[i]);
        }
    }
    return out;
}
