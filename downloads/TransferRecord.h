#pragma once

#include "platform/net/Forward.h"

#include <memory>

class HVColoredProgressView;

// One row of the downloads screen's Transfers section: a download of this run.
struct TransferRecord {
    std::shared_ptr<net::HttpRequest> request;
    std::shared_ptr<HVColoredProgressView> progress;
};
