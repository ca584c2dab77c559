#pragma once

#include "platform/net/Forward.h"

#include <cstdint>

namespace net {

// Receives a download's progress, on the main thread. The size call comes when an answer's head is in, with
// the bytes to add to the expected size: the answer's Content-Length plus the bytes the temporary file held
// already (1 in place of a missing length), and then, when the server sent the whole file rather than the
// rest, the negative of those bytes. The progress call gives the bytes held over the expected size.
class HttpProgressDelegate {
public:
    virtual ~HttpProgressDelegate() = default;

    virtual void setProgress(float progress) = 0;
    virtual void incrementDownloadSizeBy(HttpRequest& /*request*/, std::int64_t /*bytes*/) {}
};

}  // namespace net
