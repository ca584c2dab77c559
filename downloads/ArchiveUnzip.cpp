#include "downloads/ArchiveUnzip.h"

#include "platform/archive/ZipExtractor.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"

#include <atomic>
#include <memory>
#include <thread>

namespace {

// The loop runs until the extraction ends, however long that takes; only a stop ends it sooner.
constexpr core::TimeInterval kNoBound = 1e9;

struct IgnoringInteraction {
    IgnoringInteraction() { ui::Application::sharedApplication()->beginIgnoringInteractionEvents(); }
    ~IgnoringInteraction() { ui::Application::sharedApplication()->endIgnoringInteractionEvents(); }
};

}  // namespace

bool ArchiveUnzip::unzipFileAtPath(const std::filesystem::path& archive, const std::filesystem::path& destination) {
    IgnoringInteraction ignoring;
    std::atomic<bool> done{false};
    bool extracted = false;
    core::RunLoop& loop = core::RunLoop::main();
    std::thread worker([&] {
        extracted = archive::ZipExtractor::unzipFileAtPath(archive, destination);
        done = true;
        loop.post([] {});  // wakes the loop at once
    });
    const bool finished = loop.runUntil([&] { return done.load(); }, kNoBound);
    worker.join();
    // A stop asked for meanwhile (the window closed) was meant for the loop outside this call: it ends now.
    if (!finished) loop.stop();
    return extracted;
}
