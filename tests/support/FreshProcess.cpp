/*
 * Puts process-wide state back to its starting values, before and after each FreshProcess
 * lifetime. reset() first drops pending work, then the single instances and services, and then
 * clears the run loop again with a steady clock. After that it restores the device, the hooks, the
 * image settings, the Settings and the flags. A case that wants to move time by hand calls
 * useManualClock() afterwards, since any reset() puts the steady clock back.
 */
#include "tests/support/FreshProcess.h"

#include "catalogue/VQFavorites.h"
#include "downloads/DlMan.h"
#include "platform/core/BackgroundTasks.h"
#include "platform/core/Device.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SharedInstance.h"
#include "platform/kit/PullToRefreshHeader.h"
#include "platform/media/AudioSession.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/net/HttpAuthentication.h"
#include "platform/net/RequestQueue.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/Analytics.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"
#include "shell/Flags.h"
#include "shell/Settings.h"

#include <gtest/gtest.h>

#include <memory>

// home_ is a member, so it is made before this reset() and goes only after the one in the
// destructor.
FreshProcess::FreshProcess() { reset(); }

// The expectation is not fatal: when it fails, the clean-up below still runs.
FreshProcess::~FreshProcess() {
    // A completion may capture what the case has destroyed by now, so a case finishes its own animations;
    // finishing them here only keeps them from reaching the next case.
    EXPECT_FALSE(ui::View::animationsRunning()) << "the case left animations running: call "
                                                   "ui::View::finishAllAnimations() in its TearDown";
    ui::View::finishAllAnimations();
    reset();
}

core::ManualClock& FreshProcess::useManualClock() {
    core::RunLoop& loop = core::RunLoop::main();
    // Each call installs a new clock, so a second call starts at kManualStart again however far
    // the first clock was moved.
    loop.resetForTesting(std::make_shared<core::ManualClock>(kManualStart));
    return loop.useManualClock();
}

void FreshProcess::reset() {
    core::RunLoop& loop = core::RunLoop::main();
    // Pending work may hold the last references to screens: they go first, while the instances still exist.
    loop.cancelAll();
    core::SharedInstance<DlMan>::resetForTesting();
    core::SharedInstance<VQFavorites>::resetForTesting();
    core::SharedInstance<ui::Application>::resetForTesting();
    sdk::Analytics::resetForTesting();
    sdk::AdNetwork::resetForTesting();
    core::NotificationCenter::defaultCenter().removeAllObservers();
    net::RequestQueue::shared().resetForTesting();
    net::HttpAuthentication::resetForTesting();
    core::BackgroundTasks::resetForTesting();
    // Last, for whatever the destructors above scheduled.
    loop.resetForTesting(std::make_shared<core::SteadyClock>());

    core::Device::current().reset();
    // The empty values take away the functions a case installed, which may refer to objects that
    // went with it.
    ui::NavigationBar::setDrawHook({});
    ui::NavigationBar::setDrawBackgroundHook({});
    ui::TabBarController::setSupportedInterfaceOrientationsHook({});
    ui::TabBarController::setShouldAutorotateHook({});
    kit::PullToRefreshHeader::setDateSource({});
    media::AudioSession::sharedInstance().resetForTesting();
    media::MoviePlayerController::setOutputs(media::MoviePlayerController::Outputs::None);
    ui::Image::setPreferredScale(1);
    ui::Image::clearNamedCache();

    // The environment is read anew at each reset, so a variable set after this point has no effect
    // on the settings until the next one.
    Settings::current() = Settings::fromEnvironment();
    // The flags have no reset of their own; a new one has to be added here, or its value carries
    // over into the next case.
    barsHidden = 0;
    adsStarted = 0;
    favoritesChanged = 0;
}
