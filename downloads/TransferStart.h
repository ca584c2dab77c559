#pragma once

#include "downloads/TransferRecord.h"
#include "platform/net/Forward.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What the download manager does with a probe's answer: the name the file is stored under, the temporary
// file it resumes from, and the started request with its progress row.
class TransferStart {
public:
    static constexpr double kTimeOutSeconds = 60;
    static constexpr const char* kStartingText = "Download Starting";

    struct Plan {
        std::string name;           // the free name in the folder
        std::string destination;    // the folder joined with the name
        std::string temporaryPath;  // the temporary folder joined with host part, length, "_" and name
    };

    // The suggested name stepped past every item of `folder`, and past the destination and the temporary file of
    // every download in `records` that has not ended, so that two transfers never share either. Ended ones hold
    // nothing: a later download of a file that one of them left unfinished finds its temporary file.
    static Plan plan(const net::UrlResponse& response, const std::string& folder, const std::string& temporaryFolder,
                     const std::vector<TransferRecord>& records);

    // The record of a started download of the answer's final address, as `plan` says.
    static TransferRecord start(const net::UrlResponse& response, const Plan& plan,
                                std::weak_ptr<net::HttpRequestDelegate> delegate);
};
