#pragma once

// A fixture and a recording screen for the controller tests.

#include "UiTest.h"

#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <memory>
#include <string>
#include <vector>

namespace controllertest {

// Logs every view and appearance call as "name call", adding " animated" where the flag is set.
class Screen : public ui::ViewController {
public:
    Screen(std::string name, std::vector<std::string>& log, std::string nibName = {})
        : ui::ViewController(std::move(nibName)), name_(std::move(name)), log_(log) {}

    void viewDidLoad() override { note("load"); }
    void viewDidUnload() override { note("unload"); }
    void viewWillAppear(bool animated) override { note("willAppear", animated); }
    void viewDidAppear(bool animated) override { note("didAppear", animated); }
    void viewWillDisappear(bool animated) override { note("willDisappear", animated); }
    void viewDidDisappear(bool animated) override { note("didDisappear", animated); }
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation o, core::TimeInterval) override {
        note("willRotate " + std::to_string(int(o)));
    }
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation o) override {
        note("didRotate from " + std::to_string(int(o)));
    }
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override {
        return rotatesEverywhere ? true : ui::ViewController::shouldAutorotateToInterfaceOrientation(o);
    }
    void performAction(const std::string& action, ui::Control&) override { note("action " + action); }

    bool rotatesEverywhere = false;

private:
    void note(const std::string& what, bool animated = false) {
        log_.push_back(name_ + " " + what + (animated ? " animated" : ""));
    }
    std::string name_;
    std::vector<std::string>& log_;
};

// A phone in portrait with a fresh application object, a 320 x 480 window and no process-wide hooks
// (FreshProcess).
class ControllerTest : public UiTest {
protected:
    std::shared_ptr<ui::Window> window;

    void SetUp() override {
        UiTest::SetUp();
        window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 480));
    }

    std::shared_ptr<Screen> screen(const std::string& name, std::string nibName = {}) {
        return std::make_shared<Screen>(name, log, std::move(nibName));
    }
    ui::Application& application() { return *ui::Application::sharedApplication(); }
    // The window shows `root`, and the log starts empty.
    void show(const std::shared_ptr<ui::ViewController>& root) {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        log.clear();
    }
};

}  // namespace controllertest
