/*
 * Reads a server's WWW-Authenticate value into a challenge, and keeps the credentials and the
 * login presenter in one state for the whole process. Credentials are filed under the challenge's
 * host and realm, so store(), stored() and forget() meet the same entry only when from() read the
 * same pair. Nothing here locks, so the calls must stay on one thread.
 */
#include "platform/net/HttpAuthentication.h"

#include "platform/core/Url.h"

#include <algorithm>
#include <cctype>

namespace net {

namespace {

struct State {
    HttpAuthentication::Presenter presenter;
    std::map<std::pair<std::string, std::string>, HttpCredentials> credentials;  // by host and realm
};

State& state() {
    static State* const all = new State;  // never destroyed: requests may end at process exit
    return *all;
}

std::pair<std::string, std::string> keyOf(const AuthenticationChallenge& challenge) {
    return {challenge.host, challenge.realm};
}

// The parameter is an unsigned char because tolower() is undefined for negative values, which a
// plain char above 0x7F may have.
std::string lower(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

}  // namespace

// An address that doesn't parse leaves the host empty and secure false; the scheme and realm are
// still read.
AuthenticationChallenge AuthenticationChallenge::from(const std::string& wwwAuthenticate, const std::string& url) {
    AuthenticationChallenge challenge;
    if (auto address = core::Url::parse(url)) {
        challenge.host = address->host();
        challenge.secure = lower(address->scheme()) == "https";
    }
    // Lowering keeps the length, so a position found in this copy also holds in the original, from
    // which the realm is cut with its case intact.
    const std::string value = lower(wwwAuthenticate);
    // Several challenges may be offered; the strongest one curl can answer decides what is asked.
    if (value.find("ntlm") != std::string::npos)
        challenge.scheme = Scheme::Ntlm;
    else if (value.find("digest") != std::string::npos)
        challenge.scheme = Scheme::Digest;
    else if (value.find("basic") != std::string::npos)
        challenge.scheme = Scheme::Basic;
    const auto realm = value.find("realm=");
    if (realm != std::string::npos) {
        std::size_t start = realm + 6;
        const bool quoted = start < wwwAuthenticate.size() && wwwAuthenticate[start] == '"';
        if (quoted) ++start;
        // In Basic realm="Books", charset="UTF-8" the realm starts at 13 and its closing quote is
        // at 18, which gives Books. An unquoted realm runs to the next ", ", and without an end
        // mark the rest of the value is taken.
        const std::size_t end = wwwAuthenticate.find(quoted ? "\"" : ", ", start);
        challenge.realm = wwwAuthenticate.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    return challenge;
}

void HttpAuthentication::setPresenter(Presenter presenter) { state().presenter = std::move(presenter); }

// The reference is to the live slot, so a later setPresenter() shows through it.
const HttpAuthentication::Presenter& HttpAuthentication::presenter() { return state().presenter; }

void HttpAuthentication::store(const AuthenticationChallenge& challenge, HttpCredentials credentials) {
    state().credentials[keyOf(challenge)] = std::move(credentials);
}

std::optional<HttpCredentials> HttpAuthentication::stored(const AuthenticationChallenge& challenge) {
    const auto found = state().credentials.find(keyOf(challenge));
    if (found == state().credentials.end()) return std::nullopt;
    return found->second;
}

void HttpAuthentication::forget(const AuthenticationChallenge& challenge) { state().credentials.erase(keyOf(challenge)); }

void HttpAuthentication::resetForTesting() {
    state().presenter = nullptr;
    state().credentials.clear();
}

}  // namespace net
