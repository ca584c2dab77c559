#include "tests/support/ScopedHome.h"

#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"

namespace {

// The innermost home still in place; only the main thread makes and drops homes.
ScopedHome* innermost = nullptr;

}  // namespace

ScopedHome::ScopedHome() : folder_("tovix-home"), outer_(innermost) {
    innermost = this;
    core::Sandbox::setHome(path());
    core::UserDefaults::reloadStandard();
}

ScopedHome::~ScopedHome() {
    // Unsaved defaults are forgotten, never written into the next home or at exit into a removed one.
    core::UserDefaults::reloadStandard();
    innermost = outer_;
    if (outer_) {
        core::Sandbox::setHome(outer_->path());
        core::UserDefaults::reloadStandard();
    }
}
