/*
 * Reads the command line and decides what the process does: print the help, print the version, run
 * a defaults command or run the application. The arguments and the script are checked before the
 * home or the device is changed. Exit status 2 marks a bad command line or script; the other paths
 * return 0 or the result of the function they call.
 */
#include "app/CommandLine.h"
#include "app/DefaultsCommand.h"
#include "app/Tovix.h"
#include "platform/ui/Image.h"
#include "platform/ui/Script.h"
#include "platform/core/Device.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/Analytics.h"
#include "platform/core/Sandbox.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    std::string error;
    auto cl = CommandLine::parse(argc, argv, Settings::fromEnvironment(), error);
    if (!cl) {
        std::fprintf(stderr, "tovix: %s\nTry 'tovix --help' for more information.\n", error.c_str());
        return 2;
    }
    // Help wins when --version is given too.
    if (cl->help) {
        std::fputs(CommandLine::usage(), stdout);
        return 0;
    }
    if (cl->version) {
        std::printf("tovix %s\n", TOVIX_VERSION);
        if (cl->verbose) {
            const Settings& s = cl->settings;
            std::printf("catalogue: %s\nconfig: %s\nfile host: %s\n%s\n%s\n", s.catalogueBaseURL.c_str(),
                        s.configBaseURL.c_str(), s.fileHostName.c_str(), sdk::Analytics::description().c_str(),
                        sdk::AdNetwork::description().c_str());
        }
        return 0;
    }
    // A bad script is refused before anything runs, as a bad flag is.
    std::optional<ui::Script> script;
    if (cl->script) {
        script = ui::Script::load(*cl->script, error);
        if (!script) {
            std::fprintf(stderr, "tovix: %s\n", error.c_str());
            return 2;
        }
    }
    // Set before both the defaults command and the launch, so either works with the chosen home.
    if (cl->home) core::Sandbox::setHome(*cl->home);
    if (!cl->defaults.empty()) return runDefaultsCommand(cl->defaults, stdout, stderr);

    core::Device& device = core::Device::current();
    // parse has refused names that idiomNamed does not know, so the dereference has a value.
    if (cl->device) device.setIdiom(*core::Device::idiomNamed(*cl->device));
    if (cl->scale) device.setScale(*cl->scale);
    // Read after setIdiom and setScale, so images are picked for the final scale.
    ui::Image::setPreferredScale(static_cast<float>(device.mainScreenScale()));
    return runTovix(*cl, std::move(script));
}
