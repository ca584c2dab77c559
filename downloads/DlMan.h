#pragma once

#include "downloads/ListingEntry.h"
#include "downloads/RowTap.h"
#include "downloads/TransferRecord.h"
#include "platform/core/Forward.h"
#include "platform/media/DocumentInteractionControllerDelegate.h"
#include "platform/media/Forward.h"
#include "platform/net/HttpError.h"
#include "platform/net/HttpRequestDelegate.h"
#include "platform/net/UrlConnection.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/TableViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The download manager and downloads screen, root of the fourth tab, and the one owner of the downloads
// folder. A single instance, created on first use (at launch) and never released. Section 0 of its table
// is Transfers, the downloads of this run; section 1 lists the current folder.
class FilePlayback;

class DlMan : public ui::TableViewController,
              public ui::ActionSheetDelegate,
              public ui::AlertViewDelegate,
              public media::DocumentInteractionControllerDelegate,
              public net::UrlConnectionDelegate,
              public net::HttpRequestDelegate {
public:
    static constexpr int kTitleTag = 77777;
    static constexpr const char* kTitleText = "    DL";
    static constexpr int kTransfersSection = 0;
    static constexpr int kListingSection = 1;

    static const std::shared_ptr<DlMan>& sharedInstance();

    std::string_view className() const override { return "DlMan"; }

    // The downloads folder the class keeps: set only when it is the documents folder.
    static const std::optional<std::string>& downloadsFolder();
    // The error a finished but short download is failed with (the client's time-out).
    static const net::HttpError& timeOutError();

    static bool addSkipBackupAttributeToItemAtURL(const core::Url& url);

    // Rebuilds allFiles from the current folder and reloads the table.
    void reloadMyData();
    void goToDir(const std::string& name);
    void leaveDir();

    const std::vector<TransferRecord>& contentArray() const { return contentArray_; }
    std::vector<TransferRecord>& contentArray() { return contentArray_; }
    // The current folder: the one listed, and the one new downloads go into.
    const std::string& saveTo() const { return saveTo_; }
    void setSaveTo(std::string folder) { saveTo_ = std::move(folder); }
    const std::vector<ListingEntry>& allFiles() const { return allFiles_; }
    // The listing row tapped last.
    std::int32_t selectedRow() const { return selectedRow_; }
    // The entry of the file tapped last, found again by its name, since a download finishing meanwhile
    // rebuilds the listing and moves the rows; none when it is no longer listed. Its row becomes selectedRow.
    std::optional<ListingEntry> selectedEntry();

    // Downloads: a probe of the address, then the transfer of what it answered (TransferStart).
    void addDownload(const std::string& url, const std::string& name);
    void didReceiveResponse(net::UrlConnection& connection, const net::UrlResponse& response) override;
    // The completeness check, then the file excluded from backup and the listing rebuilt.
    void requestFinished(net::HttpRequest& request) override;
    void requestFailed(net::HttpRequest& request) override;
    void retryDownloadAtIndex(std::size_t row);
    void deleteDownloadAtIndex(std::size_t row);

    // The sharing server, started or stopped as the user defaults' "server_toggle" says.
    void startStopServer(bool on);

    // The photo viewer over the listed images, at the tapped one.
    void openPhotoViewer(const RowTap::PhotoPages& pages);

    // --- table
    int numberOfSectionsInTableView(ui::TableView&) override;
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;
    ui::TableViewCellEditingStyle editingStyleForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    void commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style, ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    void accessoryButtonTappedForRowWithIndexPath(ui::TableView&, ui::IndexPath indexPath) override;

    // --- the "Options" sheets
    void clickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;

    // --- the file actions on the file tapped last: the rename alert, playback with its rate slider, the save
    // to the photo library
    void clickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;
    void valueChanged(ui::Slider& slider);
    void moviePlayBackStateDidChange(const core::Notification& notification);
    void didFinishSavingWithError(const std::string& videoPath, const std::optional<std::string>& error,
                                  void* contextInfo);
    const std::shared_ptr<ui::TextField>& myTextField() const { return myTextField_; }
    const std::shared_ptr<media::MoviePlayerViewController>& theMovieView() const;
    const std::shared_ptr<ui::Slider>& mySlider() const;

    // --- document preview
    std::shared_ptr<ui::ViewController> viewControllerForPreview(media::DocumentInteractionController&) override;
    std::shared_ptr<ui::View> viewForPreview(media::DocumentInteractionController&) override;
    std::optional<ui::Rect> rectForPreview(media::DocumentInteractionController&) override;

    // --- view life
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation) const override { return true; }

private:
    friend class core::SharedInstance<DlMan>;
    DlMan();
    // The set-up that needs the instance owned: the view, the folder choice and migration, the server.
    void init();

    void tapListingRow(std::size_t row);
    void showOptionsSheet(RowTap::Action action);
    void showDocumentPreview(const std::string& path);
    void decorateBarOnce();
    // The file the sheet and alert actions act on: saveTo joined with the tapped entry's name.
    std::optional<std::string> actionPath();

    std::vector<TransferRecord> contentArray_;
    std::string saveTo_;
    std::vector<ListingEntry> allFiles_;
    std::int32_t selectedRow_ = 0;
    std::string selectedFile_;
    std::shared_ptr<ui::TextField> myTextField_;
    std::shared_ptr<FilePlayback> playback_;
};
