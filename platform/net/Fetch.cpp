/*
 * Starts one transfer on the shared client and keeps a second reference to it for cancel(), so
 * dropping the Fetch cancels nothing.
 */
#include "platform/net/Fetch.h"

#include "platform/net/detail/Transfer.h"

namespace net {

std::shared_ptr<Fetch> Fetch::start(FetchOptions options, core::RunLoop& deliverOn, Done done) {
    auto fetch = std::make_shared<Fetch>();
    fetch->transfer_ = std::make_shared<detail::Transfer>(std::move(options), deliverOn, std::move(done));
    HttpClient::shared().start(fetch->transfer_);
    return fetch;
}

void Fetch::cancel() { HttpClient::shared().cancel(*transfer_); }

}  // namespace net
