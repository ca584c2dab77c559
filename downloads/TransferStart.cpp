/*
 * Turns a server's answer into a running download in two steps. The plan picks a name that is free
 * both on disk and among the unfinished transfers, and derives the destination and temporary paths
 * from it. The start then builds the progress view and the request from that plan and returns them
 * as one record, which later plans need in their list to see those paths as occupied.
 */
#include "downloads/TransferStart.h"

#include "downloads/HVColoredProgressView.h"
#include "downloads/TransferRules.h"
#include "platform/core/FileManager.h"
#include "platform/core/Url.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/UrlResponse.h"
#include "platform/ui/View.h"

#include <algorithm>

TransferStart::Plan TransferStart::plan(const net::UrlResponse& response, const std::string& folder,
                                        const std::string& temporaryFolder, const std::vector<TransferRecord>& records) {
    const auto address = core::Url::parse(response.url);
    // An address that does not parse gives an empty host part, so the temporary name then begins
    // with the length.
    const std::string hostPart = TransferRules::hostPart(address ? address->host() : std::string());
    const std::int64_t length = response.expectedContentLength();
    // Used both for testing candidates and for the final plan, so the path that was checked is the
    // path that gets used.
    const auto temporaryFor = [&](const std::string& name) {
        return core::Url::appendingPathComponent(temporaryFolder, TransferRules::temporaryFileName(hostPart, length, name));
    };
    const auto taken = [&](const std::string& name) {
        const std::string destination = core::Url::appendingPathComponent(folder, name);
        // With links not followed, a symbolic link occupies its name even when its target is gone.
        if (core::FileManager::fileExists(destination, core::FileManager::Links::DontFollow)) return true;
        const std::string temporary = temporaryFor(name);
        // Both paths are compared because downloads into different folders can have different
        // destinations and yet, with the same name, host part and length, the same temporary file.
        return std::ranges::any_of(records, [&](const TransferRecord& record) {
            return record.request && !record.request->isFinished() &&
                   (record.request->downloadDestinationPath() == destination ||
                    record.request->temporaryFileDownloadPath() == temporary);
        });
    };
    Plan plan;
    plan.name = TransferRules::freeName(response.suggestedFilename(), taken);
    plan.destination = core::Url::appendingPathComponent(folder, plan.name);
    plan.temporaryPath = temporaryFor(plan.name);
    return plan;
}

TransferRecord TransferStart::start(const net::UrlResponse& response, const Plan& plan,
                                    std::weak_ptr<net::HttpRequestDelegate> delegate) {
    TransferRecord record;
    record.progress = HVColoredProgressView::create(ui::Rect());
    record.progress->setName(plan.name);
    // The height is fixed; the row's cell gives the rest.
    record.progress->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleWidth |
                                         ui::Autoresizing::FlexibleRightMargin | ui::Autoresizing::FlexibleTopMargin |
                                         ui::Autoresizing::FlexibleBottomMargin);
    record.progress->setPl(kStartingText);

    record.request = net::HttpRequest::create(response.url);
    net::HttpRequest& request = *record.request;
    request.setShouldContinueWhenAppEntersBackground(true);
    request.setTimeOutSeconds(kTimeOutSeconds);
    request.setDelegate(std::move(delegate));
    // A later download that arrives at the same temporary path can pick up the partial file there,
    // which is why resuming is allowed below.
    request.setTemporaryFileDownloadPath(plan.temporaryPath);
    request.setDownloadDestinationPath(plan.destination);
    request.setDownloadProgressDelegate(record.progress);
    request.setUseKeychainPersistence(true);
    request.setShouldPresentAuthenticationDialog(true);
    request.setShouldRedirect(true);
    request.setAllowResumeForFileDownloads(true);
    // Comes last, so that the paths, delegates and options are all in place before the request
    // begins to work.
    request.startAsynchronous();
    return record;
}
