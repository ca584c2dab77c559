/*
 * Runs the application from launch to termination and turns the result into an exit status. After
 * the common launch steps it takes one of two ways: a screenshot run that ends by itself, or the
 * main run loop with an optional window and an optional script. Closing the window, a script's
 * quit and a signal all lead to the same terminate call, and the screenshot run makes it too.
 */
#include "app/Tovix.h"

#include "app/CommandLine.h"
#include "app/JXAppDelegate.h"
#include "platform/core/RunLoop.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/ui/Application.h"
#include "platform/ui/HeadlessDisplay.h"
#include "platform/ui/ScriptPlayer.h"
#include "platform/ui/SdlDisplay.h"
#include "platform/ui/Window.h"

#include <boost/asio/signal_set.hpp>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

int runTovix(const CommandLine& commandLine, std::optional<ui::Script> script) {
    // Comes first, because the delegate's constructor below copies the analytics key and the
    // configuration address out of the current settings.
    Settings::current() = commandLine.settings;
    // The advertising network serves its creatives from the server of its remote configuration.
    sdk::AdNetwork::setServerAddress(Settings::current().configBaseURL);
    auto delegate = std::make_shared<JXAppDelegate>(Settings::current());
    const std::shared_ptr<ui::Application>& application = ui::Application::sharedApplication();
    application->setDelegate(delegate);
    application->finishLaunching();
    application->becomeActive();
    // The delegate creates its window during finishLaunching; before that this pointer would be
    // null.
    std::shared_ptr<ui::Window> window = delegate->window();

    if (commandLine.screenshot) {
        media::MoviePlayerController::setOutputs(media::MoviePlayerController::Outputs::Picture);
        const bool written = ui::runHeadless(window, commandLine.at, *commandLine.screenshot);
        if (!written) std::fprintf(stderr, "tovix: cannot write %s\n", commandLine.screenshot->c_str());
        application->terminate();
        return written ? 0 : 1;
    }

    std::unique_ptr<ui::SdlDisplay> display;
    if (!commandLine.headless) {
        std::string why;
        display = ui::SdlDisplay::open(window, &why);
        if (display) {
            media::MoviePlayerController::setOutputs(media::MoviePlayerController::Outputs::PictureAndSound);
            display->setCloseHandler([application] { application->terminate(); });
        } else {
            std::fprintf(stderr, "tovix: %s; running without a window\n", why.c_str());
        }
    }

    std::shared_ptr<ui::ScriptPlayer> player;
    bool failed = false;
    if (script) {
        player = ui::ScriptPlayer::create(window, std::move(*script));
        player->setQuitHandler([application] { application->terminate(); });
        // Capturing failed by reference works because the loop runs inside this function and the
        // status is read after it returns.
        player->setFailureHandler([&failed](const std::string& what) {
            std::fprintf(stderr, "tovix: %s\n", what.c_str());
            failed = true;
        });
        player->start();
    }

    // Ctrl-C and a polite kill end the program as closing its window does: the favourites are saved.
    boost::asio::signal_set signals(core::RunLoop::main().io(), SIGINT, SIGTERM);
    // The wait goes through the main run loop's io context, so terminate runs as an ordinary
    // handler and not inside the signal handler itself. A cancelled wait reports an error and must
    // not terminate.
    signals.async_wait([application](const boost::system::error_code& error, int) {
        if (!error) application->terminate();
    });
    core::RunLoop::main().run();
    return failed ? 1 : 0;
}
