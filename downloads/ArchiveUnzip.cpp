#include "downloads/ArchiveUnzip.h"

#include "platform/archive/ZipExtractor.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"

#include <atomic>
#include <memory>
#include <thread>

namespace {

// How long one turn of the loop waits before looking again; the extraction's end wakes it sooner.
constexpr core::TimeInterval kTurn = 1.0;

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
    while (!done) loop.runUntil([&] { return done.load(); }, kTurn);
    worker.join();
    return extracted;
}
