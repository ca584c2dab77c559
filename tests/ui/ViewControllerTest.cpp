/*
 * Checks view controllers from the loading of their views to modal presentation, editing and
 * rotation. Views are made on first access, either plain or from a JSON interface file, and the
 * loader hands outlets and actions to the controller that owns them. The screens log their
 * lifecycle calls, so most cases compare one log for order and then look at the window and at weak
 * pointers for who is shown and who is still alive. Files written by a case must be in place
 * before the first call of view(), because that is when they are read.
 */
#include "ControllerTestSupport.h"

#include "platform/core/Value.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewClassRegistry.h"
#include "tests/support/ScopedResources.h"

#include <fstream>

using namespace ui;
using controllertest::ControllerTest;
using controllertest::Screen;
using Log = std::vector<std::string>;

namespace {

class ViewControllers : public ControllerTest {};

// A screen made with plain construction whose class has an interface file of its own.
class TermsScreen : public Screen {
public:
    using Screen::Screen;
    // This name picks the file: with no nib name given, the loader looks for TermsScreen.json.
    std::string_view className() const override { return "TermsScreen"; }
};

// The temporary stream closes at the end of the statement, so the text is on disk before anything
// reads it.
void writeText(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

// Shared by several cases that rely on its details: three subviews, tag 7 and the outlets
// "caption" and "acceptButton". The third view has no outlet and is found by its position, so the
// order of the list counts.
const char* kTermsFile = R"({"root": {
    "class": "View", "frame": [0, 0, 320, 460], "autoresizingMask": ["flexibleWidth", "flexibleHeight"],
    "backgroundColor": "#336699",
    "subviews": [
        {"class": "Label", "frame": [10, 10, 300, 20], "outlet": "caption", "text": "Terms", "tag": 7,
         "font": {"name": "HelveticaNeue", "size": 14}, "textAlignment": "center"},
        {"class": "Button", "frame": [10, 400, 140, 44], "title": "Accept", "outlet": "acceptButton",
         "actions": [{"event": "touchUpInside", "action": "accept"}]},
        {"class": "Button", "frame": [170, 400, 140, 44], "title": "Exit", "hidden": true,
         "actions": [{"event": "touchUpInside", "action": "exit"}, {"event": "touchDown", "action": "press"}]}
    ]}})";

TEST_F(ViewControllers, ViewLoadsOnceOnFirstAccessAsAPlainViewOfTheApplicationFrame) {
    auto a = screen("a");
    // Asking whether the view is loaded must not load it.
    EXPECT_FALSE(a->isViewLoaded());
    auto view = a->view();
    // A second access gives the same view, and the single "a load" below shows that nothing was
    // loaded again.
    EXPECT_EQ(a->view(), view);
    EXPECT_EQ(log, Log{"a load"});
    // The frame leaves the top 20 points free: 20 + 460 makes the window's height of 480.
    EXPECT_EQ(view->frame(), Rect(0, 20, 320, 460));
    EXPECT_EQ(view->autoresizingMask(), Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    EXPECT_TRUE(a->interfaceError().empty());

    // The controller sits between its view and the view's superview in the responder chain.
    window->addSubview(view);
    EXPECT_EQ(view->nextResponder(), std::static_pointer_cast<Responder>(a));
    EXPECT_EQ(a->nextResponder(), std::static_pointer_cast<Responder>(window));
}

TEST_F(ViewControllers, InterfaceFileGivesTheViewItsOutletsAndActions) {
    ScopedResources resources;
    writeText(resources.folder() / "Terms.json", kTermsFile);
    // The second argument is the name of the interface file, without its extension.
    auto terms = screen("terms", "Terms");
    auto view = terms->view();
    ASSERT_TRUE(terms->interfaceError().empty()) << terms->interfaceError();
    // The frame is the file's own, starting at y 0, and not the application frame that a plain
    // view gets.
    EXPECT_EQ(view->frame(), Rect(0, 0, 320, 460));
    // The hex pairs become fractions of 255: 0x33 is 51, which gives 0.2, and the others give 0.4
    // and 0.6.
    EXPECT_EQ(view->backgroundColor(), Color::rgba(0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f));
    ASSERT_EQ(view->subviews().size(), 3u);

    auto caption = std::dynamic_pointer_cast<Label>(terms->outlet("caption"));
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption, view->viewWithTag(7));
    EXPECT_EQ(caption->text(), "Terms");
    EXPECT_EQ(caption->font(), Font::named("HelveticaNeue", 14));
    EXPECT_EQ(caption->textAlignment(), TextAlignment::Center);
    auto accept = std::dynamic_pointer_cast<Button>(terms->outlet("acceptButton"));
    ASSERT_TRUE(accept);
    EXPECT_EQ(accept->titleForState(ControlState::Normal), "Accept");
    auto exit = std::dynamic_pointer_cast<Button>(view->subviews()[2]);
    EXPECT_TRUE(exit->isHidden());

    accept->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    // Both events go out in one call; the log has "exit" before "press", the order in which the
    // file lists the actions.
    exit->sendActionsForControlEvents(ControlEvent::TouchDown | ControlEvent::TouchUpInside);
    EXPECT_EQ(log, (Log{"terms load", "terms action accept", "terms action exit", "terms action press"}));

    // The actions hold their owner weakly: once it is gone a tap reaches nobody.
    std::weak_ptr<Screen> gone = terms;
    // The view and its buttons are still held here, so the expiry shows that neither they nor
    // their actions own the controller.
    terms.reset();
    EXPECT_TRUE(gone.expired());
    accept->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(ViewControllers, PlainConstructionLoadsTheFileNamedAfterTheClass) {
    ScopedResources resources;
    writeText(resources.folder() / "TermsScreen.json", kTermsFile);
    auto terms = std::make_shared<TermsScreen>("terms", log);
    // The name stays empty even though a file is found, as the file is looked up by class name and
    // not stored as a choice.
    EXPECT_TRUE(terms->nibName().empty());
    EXPECT_EQ(terms->view()->subviews().size(), 3u);
    EXPECT_TRUE(terms->outlet("caption"));
}

TEST_F(ViewControllers, AMissingOrBrokenFileLeavesAPlainViewAndSaysWhy) {
    ScopedResources resources;
    // The frame has three numbers where four are needed, so the file is valid JSON but no valid
    // view.
    writeText(resources.folder() / "Broken.json", R"({"root": {"class": "View", "frame": [0, 0, 10]}})");
    for (auto [nib, reason] : {std::pair{"Missing", "Missing.json: no such interface file"},
                               std::pair{"Broken", "Broken.json: root (View): \"frame\" must be"}}) {
        log.clear();
        auto broken = screen("broken", nib);
        auto view = broken->view();
        ASSERT_TRUE(view);
        EXPECT_TRUE(view->subviews().empty());
        // The fallback is the same plain view that a screen without a file gets, with nothing left
        // over from the bad file.
        EXPECT_EQ(view->frame(), Rect(0, 20, 320, 460));
        EXPECT_NE(broken->interfaceError().find(reason), std::string::npos) << broken->interfaceError();
        EXPECT_EQ(log, Log{"broken load"}) << "the screen still gets its viewDidLoad";
    }
}

// Every fault fails the whole file, names the entry, and hands the owner nothing.
TEST_F(ViewControllers, BadInterfaceFilesFailWhole) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // The faults go from the shape of the whole document through class, frame, keys and values to
    // actions, outlets and subviews. Each reason is only a part of the message, enough to tell one
    // fault from another. Places are given as a path counted from zero:
    // root.subviews[1].subviews[0] is the first child of the root's second subview.
    const Case cases[] = {
        {"", "not JSON"},
        {"[1, 2]", "must be {\"root\": VIEW}"},
        {R"({"root": {"class": "View", "frame": [0, 0, 1, 1]}, "extra": 1})", "must be {\"root\": VIEW}"},
        {R"({"root": {"frame": [0, 0, 1, 1]}})", "root: no \"class\""},
        {R"({"root": {"class": "Nothing", "frame": [0, 0, 1, 1]}})", "root (Nothing): no such view class"},
        {R"({"root": {"class": "View", "frame": [0, 0, -1, 1]}})", "\"frame\" must be"},
        {R"({"root": {"class": "View", "frame": [0, 0, 1, 1], "colour": "white"}})", "unknown key \"colour\""},
        {R"({"root": {"class": "View", "frame": [0, 0, 1, 1], "backgroundColor": "#12345"}})",
         "bad value for \"backgroundColor\""},
        {R"({"root": {"class": "View", "frame": [0, 0, 1, 1], "hidden": "yes"}})", "bad value for \"hidden\""},
        {R"({"root": {"class": "View", "frame": [0, 0, 1, 1], "autoresizingMask": ["flexibleWidht"]}})",
         "bad value for \"autoresizingMask\""},
        {R"({"root": {"class": "Label", "frame": [0, 0, 1, 1], "text": 5}})", "root (Label): bad value for \"text\""},
        {R"({"root": {"class": "View", "frame": [0, 0, 1, 1], "text": "x"}})", "root (View): unknown key \"text\""},
        {R"({"root": {"class": "ImageView", "frame": [0, 0, 1, 1], "image": "no-such-image.png"}})",
         "bad value for \"image\""},
        {R"({"root": {"class": "Label", "frame": [0, 0, 1, 1], "actions": []}})", "actions on a view that is no control"},
        {R"({"root": {"class": "Button", "frame": [0, 0, 1, 1], "actions": [{"event": "tap", "action": "a"}]}})",
         "an action needs a known \"event\""},
        {R"({"root": {"class": "View", "frame": [0, 0, 1, 1], "subviews": [
             {"class": "View", "frame": [0, 0, 1, 1], "outlet": "a"},
             {"class": "View", "frame": [0, 0, 1, 1], "subviews": [{"class": "View", "frame": [0, 0, 1, 1], "outlet": "a"}]}
         ]}})",
         "root.subviews[1].subviews[0] (View): outlet \"a\" named twice"},
        {R"({"root": {"class": "View", "frame": [0, 0, 1, 1], "subviews": {"class": "View"}}})", "\"subviews\" is no list"},
    };
    for (const Case& c : cases) {
        // A new owner for each case, so that an outlet could only come from the text under test.
        auto owner = screen("owner");
        // No file is read here; the name given serves as the start of the error message.
        auto loaded = InterfaceFile::loadText(c.text, "Case.json", owner);
        EXPECT_FALSE(loaded.view) << c.text;
        EXPECT_EQ(loaded.error.rfind("Case.json: ", 0), 0u) << loaded.error;
        EXPECT_NE(loaded.error.find(c.reason), std::string::npos) << c.text << "\n  gave: " << loaded.error;
        // In the case with the doubled outlet the first "a" is valid by itself, yet the owner must
        // not have it: outlets are handed over only if the whole file loads.
        EXPECT_FALSE(owner->outlet("a"));
    }
}

TEST_F(ViewControllers, TheProgramRegistersViewClassesOfItsOwn) {
    // Inherits the base's constructors, so the maker registered below can build one from a frame
    // alone.
    struct Banner : Label {
        using Label::Label;
        std::string_view className() const override { return "Banner"; }
        int speed = 0;
    };
    // A registration has a function that makes the view, one that applies a key, and the name of
    // the base class that is asked about keys the second one does not know.
    ViewClassRegistry::registerClass(
        "Banner", {[](const Rect& frame) { return std::make_shared<Banner>(frame); },
                   [](View& view, std::string_view key, const core::Value& value) {
                       // UnknownKey is no error yet, as it sends the key on to the base: "speed"
                       // stops here, while "text" and "tag" go on to Label and beyond. BadValue
                       // would fail the file.
                       if (key != "speed") return ViewClassRegistry::Applied::UnknownKey;
                       if (!value.isInteger()) return ViewClassRegistry::Applied::BadValue;
                       // The cast relies on the maker above, which builds a Banner for this class
                       // name.
                       static_cast<Banner&>(view).speed = value.intValue();
                       return ViewClassRegistry::Applied::Yes;
                   },
                   "Label"});
    auto loaded = InterfaceFile::loadText(
        R"({"root": {"class": "Banner", "frame": [0, 0, 320, 50], "speed": 3, "text": "News", "tag": 2}})", "B.json",
        nullptr);
    auto banner = std::dynamic_pointer_cast<Banner>(loaded.view);
    ASSERT_TRUE(banner) << loaded.error;
    EXPECT_EQ(banner->speed, 3);
    EXPECT_EQ(banner->text(), "News") << "keys it does not know go to its base";
    EXPECT_EQ(banner->tag(), 2);
}

TEST_F(ViewControllers, TheFeedScreensInterfaceFilesLoad) {
    // Both heights are a full screen less 20 points: 480 - 20 and 1024 - 20. No resource folder is
    // set up here, so the files come from the program's own resources.
    for (auto [name, size] : {std::pair{"JXViewController_iPhone", Size{320, 460}},
                              std::pair{"JXViewController_iPad", Size{768, 1004}}}) {
        auto loaded = InterfaceFile::load(name, nullptr);
        ASSERT_TRUE(loaded.view) << loaded.error;
        EXPECT_EQ(loaded.view->frame().size, size);
        EXPECT_EQ(loaded.view->autoresizingMask(), Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    }
}

TEST_F(ViewControllers, AMemoryWarningUnloadsOnlyViewsOffScreen) {
    ScopedResources resources;
    writeText(resources.folder() / "Terms.json", kTermsFile);
    auto shown = screen("shown"), hidden = screen("hidden", "Terms");
    show(shown);
    // Called for its effect: the view is loaded but never put into a window, which is what makes
    // it fit for unloading.
    hidden->view();
    ASSERT_TRUE(hidden->outlet("caption"));
    log.clear();

    application().receiveMemoryWarning();
    EXPECT_EQ(log, Log{"hidden unload"});
    EXPECT_FALSE(hidden->isViewLoaded());
    EXPECT_FALSE(hidden->outlet("caption")) << "outlets go with the view";
    EXPECT_TRUE(shown->isViewLoaded());

    // The next access loads the view again from the file, so the outlets come back as new ones.
    hidden->view();
    EXPECT_EQ(log, (Log{"hidden unload", "hidden load"}));
    EXPECT_TRUE(hidden->outlet("caption"));
}

// --- modal presentation

TEST_F(ViewControllers, PresentAndDismissRunTheAppearanceCallsInOrder) {
    // Both ways must make the same calls in the same order; they differ in when the calls come and
    // in the " animated" that ends each entry.
    for (bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated" : "at once");
        std::string a = animated ? " animated" : "";
        auto root = screen("root");
        // The expected logs start with the presentation, in the second turn too, so show has to
        // leave the log empty.
        show(root);
        auto terms = screen("terms");
        std::weak_ptr<ViewController> weakTerms = terms;

        ASSERT_TRUE(root->presentModalViewController(terms, animated));
        EXPECT_EQ(root->presentedViewController(), terms);
        EXPECT_EQ(root->modalViewController(), terms);
        EXPECT_EQ(terms->presentingViewController(), root);
        // The presented view goes into the window itself, beside the root's view and not inside
        // it.
        EXPECT_EQ(terms->view()->superview(), window);
        if (animated) {
            EXPECT_EQ(terms->view()->presentationFrame(), Rect(0, 480, 320, 460)) << "starts below the window";
            // The "did" calls are missing so far: they wait for the end of the slide.
            EXPECT_EQ(log, (Log{"terms load", "root willDisappear" + a, "terms willAppear" + a}));
            advance(ViewController::kModalTransitionDuration / 2);
            EXPECT_GT(terms->view()->presentationFrame().y(), 20);
            EXPECT_LT(terms->view()->presentationFrame().y(), 480);
            // With the half before, this makes one and a half durations, well past the end of the
            // slide.
            advance(ViewController::kModalTransitionDuration);
        }
        EXPECT_EQ(terms->view()->frame(), Rect(0, 20, 320, 460));
        EXPECT_EQ(log, (Log{"terms load", "root willDisappear" + a, "terms willAppear" + a, "root didDisappear" + a,
                            "terms didAppear" + a}));
        EXPECT_TRUE(root->view()->isHidden()) << "the covered view is not drawn";
        EXPECT_EQ(window->presentedControllers(), std::vector<std::shared_ptr<ViewController>>{terms});

        log.clear();
        // The presented controller passes the request on to its presenter, so a screen can close
        // itself without knowing who put it up.
        terms->dismissModalViewControllerAnimated(animated);  // from the presented one itself
        // With this reference gone, the weak pointer shows how long the presentation itself keeps
        // the controller: not at all when done at once, and until the slide ends when animated.
        terms.reset();
        EXPECT_FALSE(root->presentedViewController());
        EXPECT_FALSE(root->view()->isHidden());
        EXPECT_EQ(weakTerms.expired(), !animated) << "kept until its slide is over";
        // Ends the slide in the animated turn; in the other one everything has already happened.
        advance(ViewController::kModalTransitionDuration);
        EXPECT_EQ(log, (Log{"terms willDisappear" + a, "root willAppear" + a, "terms didDisappear" + a,
                            "root didAppear" + a}));
        EXPECT_TRUE(weakTerms.expired()) << "the presenter lets go once it is dismissed";
        EXPECT_TRUE(window->presentedControllers().empty());
        // Only the root's view is left, so the dismissed view is out of the window too.
        ASSERT_EQ(window->subviews().size(), 1u);
        EXPECT_EQ(window->subviews()[0], root->view());
    }
}

TEST_F(ViewControllers, AControllerInsideAPresentedContainerDismissesTheContainer) {
    auto root = screen("root");
    show(root);
    auto viewer = screen("viewer");
    auto wrapper = std::make_shared<NavigationController>(viewer);
    std::weak_ptr<ViewController> weakWrapper = wrapper;
    ASSERT_TRUE(root->presentModalViewController(wrapper, true));
    // The presenter is now the wrapper's only owner, which the last check of this case depends on.
    wrapper.reset();
    View::finishAllAnimations();
    EXPECT_EQ(viewer->presentingViewController(), root) << "its container's presenter";
    // The container puts its child up as it comes on screen.
    EXPECT_EQ(log, (Log{"root willDisappear animated", "viewer load", "viewer willAppear animated",
                        "root didDisappear animated", "viewer didAppear animated"}));

    log.clear();
    // The child was not presented itself, so the request has to go up to the container. The
    // wrapper is released at the end although the viewer is still held here.
    viewer->dismissModalViewControllerAnimated(true);
    View::finishAllAnimations();
    EXPECT_EQ(log, (Log{"viewer willDisappear animated", "root willAppear animated", "viewer didDisappear animated",
                        "root didAppear animated"}));
    EXPECT_TRUE(weakWrapper.expired());
}

TEST_F(ViewControllers, ADismissalWhileThePresentationSlidesFinishesItFirst) {
    auto root = screen("root");
    show(root);
    auto terms = screen("terms");
    std::weak_ptr<ViewController> weakTerms = terms;
    // Moved in, so that the root alone owns it and the weak pointer can show its release.
    root->presentModalViewController(std::move(terms), true);
    advance(0.1);
    root->dismissModalViewControllerAnimated(true);
    View::finishAllAnimations();
    // The presentation's "did" calls come before the first call of the dismissal, so no screen
    // gets a "will" without its matching "did".
    EXPECT_EQ(log, (Log{"terms load", "root willDisappear animated", "terms willAppear animated",
                        "root didDisappear animated", "terms didAppear animated", "terms willDisappear animated",
                        "root willAppear animated", "terms didDisappear animated", "root didAppear animated"}));
    EXPECT_TRUE(weakTerms.expired());
    EXPECT_FALSE(root->view()->isHidden());
}

TEST_F(ViewControllers, PresentationsThatCannotBeAreRefused) {
    auto root = screen("root");
    auto lone = screen("lone");
    EXPECT_FALSE(lone->presentModalViewController(screen("x"), false)) << "no window to cover";
    // A refusal leaves nothing behind, and the same lone screen can be presented further down.
    EXPECT_FALSE(lone->presentedViewController());

    show(root);
    EXPECT_FALSE(root->presentModalViewController(nullptr, false));
    EXPECT_FALSE(root->presentModalViewController(root, false));
    auto child = screen("child");
    // Kept in a variable so that the child still has its container when the presentation is tried.
    auto navigation = std::make_shared<NavigationController>(child);
    EXPECT_FALSE(root->presentModalViewController(child, false)) << "a container's child";
    ASSERT_TRUE(root->presentModalViewController(lone, false));
    EXPECT_FALSE(root->presentModalViewController(screen("second"), false)) << "one at a time";
    EXPECT_FALSE(navigation->presentModalViewController(lone, false)) << "already presented";
    // The refused attempts must not have replaced the one that was accepted.
    EXPECT_EQ(root->presentedViewController(), lone);
}

TEST_F(ViewControllers, APresenterThatGoesTakesItsPresentationOffTheScreen) {
    auto root = screen("root");
    show(root);
    auto presenter = screen("presenter"), presented = screen("presented");
    // The window holds the presenter's view but not the presenter, so the case can let the
    // controller go while its view is on screen.
    window->addSubview(presenter->view());
    ASSERT_TRUE(presenter->presentModalViewController(presented, false));
    std::weak_ptr<ViewController> weakPresented = presented;
    // Only the presenter owns the presented screen after this, so the next reset has to release
    // both and take the presentation out of the window.
    presented.reset();
    presenter.reset();
    EXPECT_TRUE(weakPresented.expired());
    EXPECT_TRUE(window->presentedControllers().empty());
}

TEST_F(ViewControllers, EditButtonTogglesEditing) {
    auto list = screen("list");
    // The same item is kept by the controller and changed in place, so one reference sees title
    // and style switch with the editing state.
    auto& edit = list->editButtonItem();
    EXPECT_EQ(edit->title(), "Edit");
    edit->sendAction();
    EXPECT_TRUE(list->isEditing());
    EXPECT_EQ(edit->title(), "Done");
    EXPECT_EQ(edit->style(), BarButtonItem::Style::Done);
    edit->sendAction();
    EXPECT_FALSE(list->isEditing());
    EXPECT_EQ(edit->title(), "Edit");
}

TEST_F(ViewControllers, OrientationDefaultsToPortraitOnly) {
    auto plain = screen("plain");
    EXPECT_EQ(plain->supportedInterfaceOrientations(), OrientationMask::Portrait);
    EXPECT_TRUE(plain->allowsRotationTo(InterfaceOrientation::Portrait));
    EXPECT_FALSE(plain->allowsRotationTo(InterfaceOrientation::LandscapeLeft));
    // This switch of the test screen widens the supported orientations from portrait alone to all
    // of them.
    plain->rotatesEverywhere = true;
    EXPECT_EQ(plain->supportedInterfaceOrientations(), OrientationMask::All);
}

}  // namespace
