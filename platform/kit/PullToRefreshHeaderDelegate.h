#pragma once

#include "platform/core/Value.h"
#include "platform/kit/Forward.h"

#include <optional>

namespace kit {

// What a pull-to-refresh header asks of the one who owns the content, on the main thread. Only the
// refresh request is required.
class PullToRefreshHeaderDelegate {
public:
    virtual ~PullToRefreshHeaderDelegate() = default;

    // The user let go after pulling far enough. The header is already loading and stays so until
    // its endLoading() is called.
    virtual void didRequestRefresh(PullToRefreshHeader& header) = 0;
    // When the content was last brought up to date, for the "Last Updated" line. No answer (the
    // default) means now.
    virtual std::optional<core::Date> dataSourceLastUpdated(PullToRefreshHeader& /*header*/) { return std::nullopt; }
};

}  // namespace kit
