#pragma once

#include "platform/core/RunLoop.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Every case starts on a clean main run loop with a manual clock and leaves no animation, layout or
// queued call behind for the next.
class UiTest : public ::testing::Test {
protected:
    core::RunLoop& loop = core::RunLoop::main();
    std::vector<std::string> log;

    void SetUp() override {
        loop.useManualClock();
        loop.cancelAll();
    }
    void TearDown() override {
        ui::View::finishAllAnimations();
        ui::View::flushPendingLayouts();
        loop.cancelAll();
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
