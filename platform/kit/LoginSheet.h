#pragma once

#include "platform/net/HttpAuthentication.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/Forward.h"

#include <memory>
#include <string>

namespace kit {

// The HTTP client's own login sheet: an alert titled with the server's host, asking for a user and a
// password (and a domain for NTLM), with a footer that says whether the password travels in the clear. Login
// answers the client's challenge with what was typed, Cancel with nothing. Shown on the key window; when there
// is none the challenge is declined at once.
class LoginSheet : public ui::AlertViewDelegate, public std::enable_shared_from_this<LoginSheet> {
public:
    static constexpr const char* kPrompt = "Login to this secure server.";
    static constexpr const char* kCancel = "Cancel";
    static constexpr const char* kLogin = "Login";
    static constexpr const char* kUserPlaceholder = "User";
    static constexpr const char* kPasswordPlaceholder = "Password";
    static constexpr const char* kDomainPlaceholder = "Domain";
    static constexpr const char* kInTheClear = "Password will be sent in the clear.";
    static constexpr const char* kSecurely = "Password will be sent securely.";
    static constexpr float kFieldHeight = 25;
    static constexpr float kFieldPitch = 38;  // from one field's top to the next: two blank lines of the message

    // Makes the sheet the client's presenter for the rest of the process.
    static void install();
    // Shows a sheet for the challenge; it keeps itself alive until one of its buttons was tapped.
    static std::shared_ptr<LoginSheet> present(const net::AuthenticationChallenge& challenge,
                                               net::HttpAuthentication::Answer answer);

    static std::string footer(const net::AuthenticationChallenge& challenge);

    const std::shared_ptr<ui::AlertView>& alert() const { return alert_; }
    const std::shared_ptr<ui::TextField>& userField() const { return user_; }
    const std::shared_ptr<ui::TextField>& passwordField() const { return password_; }
    // None unless the server asked for NTLM.
    const std::shared_ptr<ui::TextField>& domainField() const { return domain_; }

    void clickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    LoginSheet(const net::AuthenticationChallenge& challenge, net::HttpAuthentication::Answer answer);

private:
    void show();
    std::shared_ptr<ui::TextField> addField(const char* placeholder, int position, bool secure);

    net::AuthenticationChallenge challenge_;
    net::HttpAuthentication::Answer answer_;
    std::shared_ptr<ui::AlertView> alert_;
    std::shared_ptr<ui::TextField> user_, password_, domain_;
    std::shared_ptr<LoginSheet> keepAlive_;  // while shown
};

}  // namespace kit
