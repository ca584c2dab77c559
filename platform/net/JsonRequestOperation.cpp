/*
 * Carries one JSON GET through a chain of steps: start() begins a Fetch, answered() checks
 * transfer error, status and content type in that order, a background job decodes the body, and
 * decoded() settles the outcome. Each reported outcome goes through fail() or succeed(), which
 * mark the operation finished and empty both callback members before calling one. Lambdas that
 * hold a shared_ptr keep the operation alive between the steps. A cancel can fall between two
 * steps, so answered() and decoded() each look at cancelled_ before going on.
 */
#include "platform/net/JsonRequestOperation.h"

#include "platform/core/Background.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/net/Fetch.h"
#include "platform/net/UrlLoader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace net {

namespace {

constexpr std::array<std::string_view, 3> kJsonContentTypes{"application/json", "text/json", "text/javascript"};

// The result is a view into the caller's characters, so it must not outlive them. Blank or empty
// text gives an empty view.
std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values other than EOF, which a plain char
               // above 127 can be; hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::shared_ptr<JsonRequestOperation> JsonRequestOperation::create(UrlRequest request, Success success,
                                                                   Failure failure) {
    // make_shared needs a public constructor, so the private Key type marks it as internal. Shared
    // ownership is required: start() and answered() call shared_from_this().
    return std::make_shared<JsonRequestOperation>(Key{}, std::move(request), std::move(success), std::move(failure));
}

JsonRequestOperation::JsonRequestOperation(Key, UrlRequest request, Success success, Failure failure)
    : request_(std::move(request)), success_(std::move(success)), failure_(std::move(failure)) {}

JsonRequestOperation::~JsonRequestOperation() = default;

bool JsonRequestOperation::acceptsContentType(std::string_view contentType) {
    // "Application/JSON ; charset=utf-8" is cut at the semicolon to "Application/JSON " and
    // trimmed, then matches the first entry. Without a semicolon find() gives npos and substr()
    // keeps the whole value; an empty header matches nothing.
    const std::string_view mediaType = trimmed(contentType.substr(0, contentType.find(';')));
    return std::any_of(kJsonContentTypes.begin(), kJsonContentTypes.end(),
                       [&](std::string_view type) { return equalsIgnoringCase(type, mediaType); });
}

void JsonRequestOperation::start() {
    // An operation cancelled before its start stays silent: no fetch is made and no callback runs.
    if (started_ || cancelled_) return;
    started_ = true;
    FetchOptions options;
    options.url = request_.url;
    options.inactivityTimeout = request_.timeoutInterval;
    options.maxRedirects = UrlLoader::kMaxRedirects;
    options.maxBodyBytes = maxBodyBytes_;
    // Until the outcome has been handed over: nobody else need hold the operation.
    auto keepAlive = shared_from_this();
    // The operation holds the fetch and the fetch's callback holds the operation; answered()
    // breaks this cycle by resetting fetch_.
    fetch_ = Fetch::start(std::move(options), core::RunLoop::main(),
                          [keepAlive](FetchResult& result) { keepAlive->answered(result); });
}

void JsonRequestOperation::cancel() {
    // After an outcome this does nothing, so isCancelled() stays false for an operation that ran
    // to its end.
    if (cancelled_ || finished_) return;
    cancelled_ = true;
    finished_ = true;
    // Emptying the callbacks releases what they captured now, even if a decode is still running.
    success_ = {};
    failure_ = {};
    if (fetch_) fetch_->cancel();
}

void JsonRequestOperation::answered(FetchResult& result) {
    fetch_.reset();
    if (cancelled_) return;
    if (result.error) {
        fail(std::nullopt, {JsonRequestFailure::Reason::Transfer, result.error->description, result.error});
        return;
    }
    UrlResponse response{result.statusCode, std::move(result.headers), std::move(result.finalUrl)};
    if (!acceptsStatusCode(response.statusCode)) {
        fail(response, {JsonRequestFailure::Reason::Status,
                        "Expected a status from 200 to 299, got " + std::to_string(response.statusCode), {}});
        return;
    }
    const std::string contentType = response.headers.value("Content-Type");
    if (!acceptsContentType(contentType)) {
        fail(response, {JsonRequestFailure::Reason::ContentType,
                        "Expected a JSON content type, got \"" + contentType + "\"", {}});
        return;
    }
    struct Decoded {
        std::optional<core::Value> json;
        std::string error;
    };
    auto keepAlive = shared_from_this();
    // The background job owns the moved body and a copy of the bound and touches no member, so it
    // needs no lock. Only the second lambda uses the operation.
    core::Background::run(
        [body = std::move(result.body), maxValues = maxValues_] {
            Decoded decoded;
            decoded.json = core::Json::decode(body, &decoded.error, maxValues);
            return decoded;
        },
        [keepAlive, response = std::move(response)](Decoded decoded) {
            keepAlive->decoded(response, std::move(decoded.json), decoded.error);
        });
}

void JsonRequestOperation::decoded(const UrlResponse& response, std::optional<core::Value> json,
                                   const std::string& error) {
    // A cancel during the decode cannot stop that work; its result is dropped here.
    if (cancelled_) return;
    if (!json) {
        fail(response, {JsonRequestFailure::Reason::Decode, error, {}});
        return;
    }
    succeed(response, *json);
}

void JsonRequestOperation::fail(const std::optional<UrlResponse>& response, JsonRequestFailure failure) {
    // Set before the callback runs, so a cancel() made from inside it returns at once.
    finished_ = true;
    // Released before the call: a callback that starts another operation or drops its owner finds this one done.
    auto callback = std::exchange(failure_, {});
    success_ = {};
    if (callback) callback(request_, response, failure);
}

void JsonRequestOperation::succeed(const UrlResponse& response, const core::Value& json) {
    finished_ = true;
    auto callback = std::exchange(success_, {});
    failure_ = {};
    if (callback) callback(request_, response, json);
}

}  // namespace net
