/*
 * Turns an authentication challenge into an alert with text fields laid over it, and passes what
 * was typed to the challenge's answer callback. Once installed as presenter, each challenge makes
 * its own sheet, which builds the alert, adds the fields and then holds a pointer to itself until
 * a button is tapped. The callback is moved out before it is called, so each sheet answers at most
 * once.
 */
#include "platform/kit/LoginSheet.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/TextField.h"

#include <utility>

namespace kit {

namespace {

// From the box's top to the first field: the title and the prompt's line above it.
constexpr float kFirstFieldTop = 70;

}  // namespace

void LoginSheet::install() {
    net::HttpAuthentication::setPresenter(
        [](const net::AuthenticationChallenge& challenge, net::HttpAuthentication::Answer answer) {
            present(challenge, std::move(answer));
        });
}

// Only Basic without a secure connection gets the warning; Basic over a secure one and every other
// scheme get the other text.
std::string LoginSheet::footer(const net::AuthenticationChallenge& challenge) {
    const bool clear = challenge.scheme == net::AuthenticationChallenge::Scheme::Basic && !challenge.secure;
    return clear ? kInTheClear : kSecurely;
}

std::shared_ptr<LoginSheet> LoginSheet::present(const net::AuthenticationChallenge& challenge,
                                                net::HttpAuthentication::Answer answer) {
    auto sheet = std::make_shared<LoginSheet>(challenge, std::move(answer));
    sheet->show();
    return sheet;
}

LoginSheet::LoginSheet(const net::AuthenticationChallenge& challenge, net::HttpAuthentication::Answer answer)
    : challenge_(challenge), answer_(std::move(answer)) {}

// Kept out of the constructor because weak_from_this() and shared_from_this() need a shared_ptr
// that already owns the sheet.
void LoginSheet::show() {
    const bool ntlm = challenge_.scheme == net::AuthenticationChallenge::Scheme::Ntlm;
    // The fields lie over the message's blank lines, two for each, between the prompt and the footer.
    std::string message = std::string(kPrompt) + "\n";
    for (int i = 0; i < (ntlm ? 3 : 2); ++i) message += "\n\n";
    message += footer(challenge_);
    alert_ = ui::AlertView::create(challenge_.host, message, weak_from_this(), std::string(kCancel), {kLogin});
    user_ = addField(kUserPlaceholder, 0, false);
    password_ = addField(kPasswordPlaceholder, 1, true);
    if (ntlm) domain_ = addField(kDomainPlaceholder, 2, false);

    auto& application = ui::Application::sharedApplication();
    if (!application || !application->keyWindow()) {
        // No button could be tapped here, so the answer goes out at once and keepAlive_ stays
        // unset.
        if (auto answer = std::exchange(answer_, nullptr)) answer(std::nullopt);
        return;
    }
    keepAlive_ = shared_from_this();
    alert_->show();
    user_->becomeFirstResponder();
}

// Positions 0, 1 and 2 give tops of 70, 108 and 146. The alert must exist already, since the field
// becomes its subview.
std::shared_ptr<ui::TextField> LoginSheet::addField(const char* placeholder, int position, bool secure) {
    auto field = ui::TextField::create(
        {ui::AlertView::kMargin, kFirstFieldTop + kFieldPitch * float(position),
         ui::AlertView::kWidth - 2 * ui::AlertView::kMargin, kFieldHeight});
    field->setBackgroundColor(ui::Color::whiteColor());
    field->setPlaceholder(placeholder);
    field->setSecureTextEntry(secure);
    alert_->addSubview(field);
    return field;
}

void LoginSheet::clickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    auto self = std::move(keepAlive_);  // released once this call returns
    // A second call finds the answer empty and returns.
    auto answer = std::exchange(answer_, nullptr);
    if (!answer) return;
    if (buttonIndex == alert.cancelButtonIndex()) {
        answer(std::nullopt);
        return;
    }
    // Without a domain field the domain is sent as an empty string.
    net::HttpCredentials credentials{user_->text(), password_->text(), domain_ ? domain_->text() : std::string()};
    answer(std::move(credentials));
}

}  // namespace kit
