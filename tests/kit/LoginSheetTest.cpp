/*
 * Checks the sheet that asks for a user name and password when a server demands them, first alone
 * and then behind real HTTP requests. One case presents the sheet for a hand-made challenge, reads
 * its texts and layout, types, taps Login and looks at the credentials given to the callback. The
 * other installs the sheet, lets a request to a local nginx bring it up, and follows Cancel and
 * Login to the request's failure or success. Both rely on the fixture's key window; the second
 * replaces the fixture's manual clock with a running one.
 */
#include "platform/kit/LoginSheet.h"

#include "platform/core/RunLoop.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpRequestDelegate.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace {

using Scheme = net::AuthenticationChallenge::Scheme;

class LoginSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        FreshProcess::useManualClock();
        // The alert appears in the key window, and the second case searches this window's subviews
        // for it.
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // Ends what a case may have left running or pending, so the next one starts with settled
        // views.
        ui::View::finishAllAnimations();
        ui::View::flushPendingLayouts();
    }
    void tapButton(const ui::AlertView& alert, int index) {
        // The button must have reached its final place before its centre is tapped, so running
        // animations and pending layouts are completed first.
        ui::View::finishAllAnimations();
        ui::View::flushPendingLayouts();
        auto button = alert.buttonAtIndex(index);
        ASSERT_NE(button, nullptr);
        driver.tap(button.get(), {button->bounds().midX(), button->bounds().midY()});
        // Completes the dismissal too, so a caller can expect the alert to be invisible right
        // after the tap.
        ui::View::finishAllAnimations();
    }

    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 480));
    ui::TestDriver driver{window, 1};
};

TEST_F(LoginSheetTest, TheSheetNamesTheHostAndSaysHowThePasswordTravels) {
    struct Case { Scheme scheme; bool secure; const char* footer; bool domain; };
    // For Basic the footer depends on whether the connection is secure. Digest and Ntlm promise a
    // secure password even over an insecure one, and Ntlm alone adds the domain field.
    const Case cases[] = {
        {Scheme::Basic, false, "Password will be sent in the clear.", false},
        {Scheme::Basic, true, "Password will be sent securely.", false},
        {Scheme::Digest, false, "Password will be sent securely.", false},
        {Scheme::Ntlm, false, "Password will be sent securely.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.footer + std::string(c.domain ? " with a domain" : ""));
        net::AuthenticationChallenge challenge{"media.example.com", "Media", c.scheme, c.secure};
        // Two levels of optional: the outer one is empty until the callback runs, the inner one
        // when it runs without credentials. Login has to fill both.
        std::optional<std::optional<net::HttpCredentials>> answered;
        auto sheet = kit::LoginSheet::present(challenge, [&](std::optional<net::HttpCredentials> given) { answered = given; });
        const ui::AlertView& alert = *sheet->alert();
        EXPECT_TRUE(alert.isVisible());
        EXPECT_EQ(alert.title(), "media.example.com");
        ASSERT_TRUE(alert.message());
        EXPECT_TRUE(alert.message()->starts_with("Login to this secure server."));
        EXPECT_TRUE(alert.message()->ends_with(c.footer));
        EXPECT_EQ(alert.buttonTitleAtIndex(alert.cancelButtonIndex()), "Cancel");
        EXPECT_EQ(alert.buttonTitleAtIndex(alert.firstOtherButtonIndex()), "Login");
        EXPECT_EQ(sheet->userField()->placeholder(), "User");
        EXPECT_EQ(sheet->passwordField()->placeholder(), "Password");
        EXPECT_TRUE(sheet->passwordField()->isSecureTextEntry());
        EXPECT_EQ(sheet->domainField() != nullptr, c.domain);
        if (c.domain) {
            EXPECT_EQ(sheet->domainField()->placeholder(), "Domain");
        }

        // The fields lie inside the box, one under the other, above the buttons.
        ui::View::flushPendingLayouts();
        // Frames are read after the flush above, since before it the fields may not have been
        // placed yet.
        const auto buttonsTop = alert.buttonAtIndex(0)->frame().minY();
        // The lowest field differs: the domain field when there is one, otherwise the password
        // field. It is the one that must end above the buttons.
        const auto last = c.domain ? sheet->domainField() : sheet->passwordField();
        EXPECT_LT(sheet->userField()->frame().maxY(), sheet->passwordField()->frame().minY());
        EXPECT_LT(last->frame().maxY(), buttonsTop);

        sheet->userField()->setText("user");
        sheet->passwordField()->setText("secret");
        tapButton(alert, alert.firstOtherButtonIndex());
        ASSERT_TRUE(answered && *answered);
        EXPECT_EQ((*answered)->user, "user");
        EXPECT_EQ((*answered)->password, "secret");
        EXPECT_FALSE(alert.isVisible());
    }
}

class Recorder : public net::HttpRequestDelegate {
public:
    // Stays empty until the request fails, so waiting code can tell "no failure yet" from any
    // error code.
    std::optional<int> failedWith;
    bool finished = false;
    void requestFinished(net::HttpRequest&) override { finished = true; }
    void requestFailed(net::HttpRequest& request) override { failedWith = request.error()->code(); }
};

TEST_F(LoginSheetTest, LoginSendsWhatWasTypedAndCancelFailsTheRequest) {
    core::RunLoop::main().resetForTesting(std::make_shared<core::SteadyClock>());  // a real server answers
    TemporaryFolder media{"tovix-media"};
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // server starts. Its 5000 bytes are compared with the response size later.
    std::ofstream(media / "clip.mp4") << std::string(5000, 'c');
    NginxServer nginx(media.path());
    // Comes before the requests, which only ask for a dialog to be presented and do not name the
    // sheet.
    kit::LoginSheet::install();
    // Looks two levels down, at the subviews of the window's subviews, and passes over invisible
    // alerts so that one dismissed in the Cancel pass is not taken for the new one.
    const auto alertShown = [&]() -> std::shared_ptr<ui::AlertView> {
        for (const auto& view : window->subviews())
            for (const auto& inner : view->subviews())
                if (auto alert = std::dynamic_pointer_cast<ui::AlertView>(inner); alert && alert->isVisible()) return alert;
        return nullptr;
    };
    const auto start = [&](const std::shared_ptr<Recorder>& recorder) {
        auto request = net::HttpRequest::create(nginx.url("/auth/clip.mp4"));
        request->setDelegate(recorder);
        request->setShouldPresentAuthenticationDialog(true);
        request->startAsynchronous();
        return request;
    };
    // Cancel runs first, and the Login pass then expects to be asked again from the start.
    for (bool login : {false, true}) {
        SCOPED_TRACE(login ? "Login" : "Cancel");
        auto recorder = std::make_shared<Recorder>();
        auto request = start(recorder);
        ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return alertShown() != nullptr; }, 10));
        auto alert = alertShown();
        EXPECT_EQ(alert->title(), "127.0.0.1");
        EXPECT_TRUE(alert->message()->ends_with("Password will be sent in the clear."));
        // Collected in subview order, which gives the user field first and the password field
        // second.
        std::vector<std::shared_ptr<ui::TextField>> fields;
        for (const auto& view : alert->subviews())
            if (auto field = std::dynamic_pointer_cast<ui::TextField>(view)) fields.push_back(field);
        ASSERT_EQ(fields.size(), 2u);
        // The fields are filled in for Cancel as well, so that pass shows that typed text is not
        // used unless Login is chosen.
        fields[0]->setText("user");
        fields[1]->setText("secret");
        // As a tap on the button tells it (the tap itself is the other case's).
        const int button = login ? alert->firstOtherButtonIndex() : alert->cancelButtonIndex();
        // The delegate hears of the button before the alert is dismissed, and the dismissal is not
        // animated, so nothing has to be completed by hand.
        alert->delegate()->clickedButtonAtIndex(*alert, button);
        alert->dismissWithClickedButtonIndex(button, false);
        // Either outcome ends the wait, so a wrong one fails the checks below at once instead of
        // running into the ten-second bound.
        ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return recorder->finished || recorder->failedWith; }, 10));
        if (login) {
            EXPECT_TRUE(recorder->finished);
            EXPECT_EQ(request->responseStatusCode(), 200);
            EXPECT_EQ(request->responseData().size(), 5000u);
        } else {
            EXPECT_EQ(recorder->failedWith, 3);
        }
    }
}

}  // namespace
