#pragma once

#include "platform/net/HttpError.h"

#include <optional>
#include <string>

namespace net {

// Why a JSON request operation failed.
struct JsonRequestFailure {
    enum class Reason {
        Transfer,     // no whole answer: no connection, time-out, cancel, an answer past the size bound, ...
        Status,       // a status outside 200-299
        ContentType,  // not one of the JSON content types
        Decode,       // not JSON, or more values than the operation's bound
    };

    Reason reason = Reason::Transfer;
    std::string description;
    std::optional<HttpError> transferError;  // with Reason::Transfer
};

}  // namespace net
