#pragma once

#include "tests/support/ScopedHome.h"

#include "platform/core/Clock.h"

#include <filesystem>

// Process-wide state as a process finds it when it starts, for the object's lifetime and in a home of its
// own: no single instances (the application, the favourites, the download manager), nothing pending on the
// main run loop, which reads the steady clock, no notification observers, the advertising and analytics
// SDKs not started, the phone's device, no drawing hooks or date source, no named images in memory, the
// settings from the environment and the flags of shell/Flags.h at 0. The same reset runs again when the
// object goes, before its home's user defaults are forgotten and its folder removed. The image loader's
// cache is left alone: making the loader starts threads that a process loading no image should not have.
//
// Every test case runs inside one (tests/support/TestMain.cpp), so no case sees what another left. A case
// that needs a fresh process more than once (one per row of a table) holds one of its own; they nest.
class FreshProcess {
public:
    FreshProcess();
    ~FreshProcess();
    FreshProcess(const FreshProcess&) = delete;
    FreshProcess& operator=(const FreshProcess&) = delete;

    const std::filesystem::path& home() const { return home_.path(); }

    // The main run loop on a manual clock reading kManualStart, with nothing pending: every case that moves
    // time by hand reads the same times on every machine, whatever its uptime.
    static core::ManualClock& useManualClock();
    static constexpr core::TimeInterval kManualStart = 1000.0;

    // Everything above but the home.
    static void reset();

private:
    ScopedHome home_;
};
