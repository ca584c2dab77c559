#pragma once

#include "platform/net/Forward.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

namespace net {

// A server's request for credentials, as the login sheet shows it.
struct AuthenticationChallenge {
    enum class Scheme { Basic, Digest, Ntlm, Other };

    std::string host;
    std::string realm;
    Scheme scheme = Scheme::Other;
    bool secure = false;  // https: nothing goes in the clear

    // From the WWW-Authenticate value of a 401 and the address it came for.
    static AuthenticationChallenge from(const std::string& wwwAuthenticate, const std::string& url);
};

struct HttpCredentials {
    std::string user;
    std::string password;
    std::string domain;  // NTLM only
};

// Credentials asked of the user and kept for the run, in memory only: nothing of them is written anywhere.
// And the one presenter of the login sheet (platform/kit installs it): without one, a server's request for
// credentials is an answer like any other. Main thread only.
class HttpAuthentication {
public:
    // Answers the challenge with credentials, or with none when the user declined. The presenter must call it
    // once, sooner or later: the request waits for it.
    using Answer = std::function<void(std::optional<HttpCredentials>)>;
    using Presenter = std::function<void(const AuthenticationChallenge&, Answer)>;

    static void setPresenter(Presenter presenter);
    static const Presenter& presenter();

    static void store(const AuthenticationChallenge& challenge, HttpCredentials credentials);
    static std::optional<HttpCredentials> stored(const AuthenticationChallenge& challenge);
    static void forget(const AuthenticationChallenge& challenge);

    // Tests: no presenter, nothing stored.
    static void resetForTesting();
};

}  // namespace net
