/*
 * Drives the downloads screen, from starting transfers to listing the current folder and acting on
 * the row that was tapped. An address is first probed; the answer becomes a record in
 * contentArray_, and the end of its transfer, good or bad, rebuilds the listing through
 * reloadMyData. A tap on a listing row stores the file's name, and the sheet and alert callbacks
 * later turn that name back into a path through actionPath. saveTo_ ties these together as the
 * folder listed, the target planned for new transfers and the base of the paths acted on. init has
 * to run first, since it creates the playback and sharing objects that other methods dereference
 * unchecked.
 */
#include "downloads/DlMan.h"

#include "downloads/ArchiveUnzip.h"
#include "downloads/BackupExclusion.h"
#include "downloads/DownloadsCell.h"
#include "downloads/DownloadsFolder.h"
#include "downloads/FilePlayback.h"
#include "downloads/FileViewController.h"
#include "downloads/FolderListing.h"
#include "downloads/FolderNavigation.h"
#include "downloads/FolderRename.h"
#include "downloads/HVColoredProgressView.h"
#include "downloads/KYPhoto.h"
#include "downloads/KYPhotoBrowser.h"
#include "downloads/QXTableViewCell.h"
#include "downloads/RenameAlert.h"
#include "downloads/SharingServer.h"
#include "downloads/TransferRules.h"
#include "downloads/TransferStart.h"
#include "platform/core/FileManager.h"
#include "platform/core/Sandbox.h"
#include "platform/core/SharedInstance.h"
#include "platform/core/Url.h"
#include "platform/core/UserDefaults.h"
#include "platform/kit/LoginSheet.h"
#include "platform/media/DocumentInteractionController.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/UrlResponse.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextAttributes.h"
#include "platform/ui/TextField.h"
#include "shell/BarShadowStrip.h"
#include "shell/ScreenTitle.h"

#include <algorithm>

namespace {

// Class-wide state, one of each per process.
std::optional<std::string> storedDownloadsFolder;
std::optional<net::HttpError> preparedTimeOutError;

}  // namespace

const std::shared_ptr<DlMan>& DlMan::sharedInstance() { return core::SharedInstance<DlMan>::get(); }

const std::optional<std::string>& DlMan::downloadsFolder() { return storedDownloadsFolder; }

// Builds the value on demand when init has not done so yet, so the reference returned always has
// an object behind it.
const net::HttpError& DlMan::timeOutError() {
    if (!preparedTimeOutError) preparedTimeOutError = net::HttpError::timedOut();
    return *preparedTimeOutError;
}

DlMan::DlMan() : ui::TableViewController(ui::TableViewStyle::Plain) {}

DlMan::~DlMan() = default;

void DlMan::init() {
    playback_ = std::make_shared<FilePlayback>();
    preparedTimeOutError = net::HttpError::timedOut();
    // Its downloads ask the user for credentials through the client's own sheet.
    kit::LoginSheet::install();

    const auto& edit = editButtonItem();
    edit->setBackgroundImage(ui::Image::named("button.png"), ui::ControlState::Normal);
    ui::TextAttributes attributes;
    attributes.font = ui::Font::named("HelveticaNeue", 13);
    attributes.textColor = ui::Color::blackColor();
    attributes.textShadowColor = ui::Color::clear();
    edit->setTitleTextAttributes(attributes, ui::ControlState::Normal);
    navigationItem()->setRightBarButtonItem(edit);

    setTitle("Downloads");
    contentArray_.clear();
    // Called for its effect of loading the view: the table view is dereferenced on the next line
    // without the null check that reloadMyData makes.
    view();
    tableView()->setBackgroundColor(ui::Color::whiteColor());
    tabBarItem()->setImage(ui::Image::named("40-inbox.png"));
    tabBarItem()->setTitle("Transfers");

    const DownloadsFolder::Choice choice = DownloadsFolder::choose(DownloadsFolder::Locations::standard());
    // The two results can differ: a system-application installation has a folder to save to but
    // nothing stored, and reloadMyData hands both to the listing.
    saveTo_ = choice.saveTo;
    storedDownloadsFolder = choice.stored;

    allFiles_.clear();
    // Its document root stays the folder chosen now, whatever folder the screen shows later.
    sharing_ = std::make_unique<SharingServer>(saveTo_);
    // Has to follow the creation of sharing_, which startStopServer dereferences.
    startStopServer(core::UserDefaults::standard().boolForKey("server_toggle"));
}

bool DlMan::addSkipBackupAttributeToItemAtURL(const core::Url& url) {
    return BackupExclusion::addSkipBackupAttributeToItemAtURL(url);
}

// Replaces allFiles_ as a whole, so row numbers and references taken from it earlier no longer
// hold after this call. Without a table the listing is still rebuilt and only the redraw is
// skipped.
void DlMan::reloadMyData() {
    allFiles_ = FolderListing::list(saveTo_, storedDownloadsFolder);
    if (auto table = tableView()) table->reloadData();
}

// The parent row's name is handed to leaveDir. When FolderNavigation yields no folder, the current
// folder and its rows stay as they are.
void DlMan::goToDir(const std::string& name) {
    if (name == ListingEntry::kParent) return leaveDir();
    if (auto folder = FolderNavigation::goToDir(saveTo_, name)) {
        // Assigned before the reload, because the listing is read from saveTo_.
        saveTo_ = std::move(*folder);
        reloadMyData();
    }
}

void DlMan::leaveDir() {
    if (auto folder = FolderNavigation::leaveDir(saveTo_)) {
        saveTo_ = std::move(*folder);
        reloadMyData();
    }
}

// Searches by name from the top and stops at the first match. A file tapped at row 3 that a new
// arrival has pushed down is found at row 4, and selectedRow_ becomes 4.
std::optional<ListingEntry> DlMan::selectedEntry() {
    for (std::size_t row = 0; row < allFiles_.size(); ++row) {
        if (allFiles_[row].file != selectedFile_) continue;
        selectedRow_ = std::int32_t(row);
        return allFiles_[row];
    }
    // selectedRow_ keeps its earlier value here, so the empty result is the only sign that the
    // file is gone from the listing.
    return std::nullopt;
}

// Filled in with the download manager's transfers.
void DlMan::addDownload(const std::string& url, const std::string&) {
    // Nothing shows before the answer; an address that gets none leaves no trace.
    net::UrlRequest request;
    request.url = url;
    request.timeoutInterval = TransferStart::kTimeOutSeconds;
    // This connection is only the probe; its answer arrives in didReceiveResponse, where the real
    // transfer is started.
    net::UrlConnection::connectionWithRequest(request, std::static_pointer_cast<DlMan>(shared_from_this()));
}

void DlMan::didReceiveResponse(net::UrlConnection& connection, const net::UrlResponse& response) {
    // The probe has done its work once the response is known, so it is stopped before the transfer
    // starts a request of its own.
    connection.cancel();
    // Planned before the new record is added, so the list given to the plan holds only the earlier
    // transfers.
    const auto plan = TransferStart::plan(response, saveTo_, core::Sandbox::tmp().string(), contentArray_);
    contentArray_.push_back(
        TransferStart::start(response, plan, std::static_pointer_cast<DlMan>(shared_from_this())));
    if (auto table = tableView()) table->reloadData();
}

// A request that finished may still have delivered too little, so the size on disk is checked
// against the announced length. The path comes from the request and not from saveTo_, because the
// user may have moved to another folder since the transfer began.
void DlMan::requestFinished(net::HttpRequest& request) {
    const std::string& destination = request.downloadDestinationPath();
    const auto length = request.responseHeaders().find("Content-Length");
    // An answer without a Content-Length header is passed on as no expected length, which keeps it
    // distinct from a length of zero.
    if (TransferRules::isShort(length ? std::optional<std::string_view>(*length) : std::nullopt,
                               core::FileManager::fileSize(destination)))
        request.failWithError(timeOutError());  // the row reads failed before the listing is rebuilt
    // Reached after a short download as well, so marking the file and rebuilding the listing do
    // not depend on the check above.
    addSkipBackupAttributeToItemAtURL(core::Url::fileUrl(destination));
    reloadMyData();
}

// A cancelled request keeps its label, since retry and delete cancel requests on purpose. The
// record is found by comparing request addresses, which stays right when rows have moved.
void DlMan::requestFailed(net::HttpRequest& request) {
    if (!request.isCancelled()) {
        for (const TransferRecord& record : contentArray_)
            if (record.request.get() == &request) record.progress->setName("Download Failed Click to Retry");
    }
    reloadMyData();
}

void DlMan::retryDownloadAtIndex(std::size_t row) {
    if (row >= contentArray_.size()) return;
    // A shared copy, because erasing the record below drops the record's own hold on the request.
    const auto request = contentArray_[row].request;
    if (!request->error()) return;  // waiting, running or finished
    const std::string address = request->url();
    request->cancel();
    // The retried transfer does not keep its place. With three transfers, retrying row 0 leaves
    // the other two as rows 0 and 1, and the new one is appended as row 2 once its address has
    // answered.
    contentArray_.erase(contentArray_.begin() + std::ptrdiff_t(row));
    if (auto table = tableView()) table->reloadData();
    addDownload(address, "Retry");
}

// Works on a transfer in whatever state it is. The request is held by a local copy while its
// record is erased, and it is cancelled before its temporary file is removed, so that the transfer
// is not left writing to a file being deleted.
void DlMan::deleteDownloadAtIndex(std::size_t row) {
    if (row >= contentArray_.size()) return;
    const auto request = contentArray_[row].request;
    request->cancel();
    request->removeTemporaryDownloadFile();
    contentArray_.erase(contentArray_.begin() + std::ptrdiff_t(row));
    if (auto table = tableView()) table->reloadData();
}

// Filled in with the sharing server.
void DlMan::startStopServer(bool on) { sharing_->startStopServer(on); }

void DlMan::displayInfoUpdate(const core::Notification& notification) { sharing_->displayInfoUpdate(notification); }

server::HTTPServer& DlMan::httpServer() { return sharing_->httpServer(); }

void DlMan::openPhotoViewer(const RowTap::PhotoPages& pages) {
    std::vector<std::shared_ptr<KYPhoto>> photos;
    for (const std::string& path : pages.paths) photos.push_back(KYPhoto::photoWithFilePath(path));
    // Checked before the list is moved into the browser; with no photos nothing is presented.
    if (photos.empty()) return;
    // Raised to 0 before the cast, since a negative index such as -1 would otherwise turn into a
    // huge unsigned number. There is no upper limit here, so the caller has to keep the index
    // within the pages.
    const std::size_t index = std::size_t(std::max(pages.index, 0));
    auto browser = KYPhotoBrowser::create(std::move(photos));
    browser->setInitialPageIndex(index);
    presentModalViewController(std::make_shared<ui::NavigationController>(browser), true);
    browser->jumpToPageAtIndex(index);
}

int DlMan::numberOfSectionsInTableView(ui::TableView&) { return 2; }

int DlMan::numberOfRowsInSection(ui::TableView&, int section) {
    if (section == kTransfersSection) return int(contentArray_.size());
    if (section == kListingSection) return int(allFiles_.size());
    return 0;
}

std::optional<std::string> DlMan::titleForHeaderInSection(ui::TableView&, int section) {
    if (section == kTransfersSection) return "Transfers";
    // For display only: a folder path ending in "Media/Movies" is headed "~/Movies", however deep
    // it lies.
    if (section == kListingSection) return "~/" + core::Url::lastPathComponent(saveTo_);
    return std::nullopt;
}

// Reuses a cell when the table has one of the right type and creates one otherwise. Both kinds are
// cleared first, as a reused cell still carries the previous row's content. A row beyond the
// current data gives a blank cell instead of an out-of-range read.
std::shared_ptr<ui::TableViewCell> DlMan::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    const std::string identifier = DownloadsCell::reuseIdentifier(indexPath);
    auto cell = std::dynamic_pointer_cast<QXTableViewCell>(table.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) cell = QXTableViewCell::create(ui::TableViewCell::Style::Subtitle, identifier);
    DownloadsCell::clear(*cell);
    const auto row = std::size_t(indexPath.row);
    if (indexPath.section == kListingSection && row < allFiles_.size())
        DownloadsCell::showEntry(*cell, allFiles_[row]);
    else if (indexPath.section == kTransfersSection && row < contentArray_.size())
        DownloadsCell::showTransfer(*cell, contentArray_[row]);
    return cell;
}

// The parent row stands for leaving the folder and is no item in it, so it offers no delete
// control.
ui::TableViewCellEditingStyle DlMan::editingStyleForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) {
    const auto row = std::size_t(indexPath.row);
    if (indexPath.section == kListingSection && row < allFiles_.size() && allFiles_[row].isParent())
        return ui::TableViewCellEditingStyle::None;
    return ui::TableViewCellEditingStyle::Delete;
}

void DlMan::commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style, ui::IndexPath indexPath) {
    if (style != ui::TableViewCellEditingStyle::Delete) return;
    const auto row = std::size_t(indexPath.row);
    if (indexPath.section == kTransfersSection) {
        if (row < contentArray_.size()) deleteDownloadAtIndex(row);
        return;
    }
    // The parent row is refused here too, so the removal below cannot be given its name even if a
    // delete is committed for it.
    if (indexPath.section != kListingSection || row >= allFiles_.size() || allFiles_[row].isParent()) return;
    // An item already gone from disk still loses its row.
    core::FileManager::removeItem(core::Url::appendingPathComponent(saveTo_, allFiles_[row].file));
    // The row is dropped from memory without listing the folder again, which keeps the remaining
    // rows in their order.
    allFiles_.erase(allFiles_.begin() + std::ptrdiff_t(row));
    table.reloadData();
}

void DlMan::didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) {
    const auto row = std::size_t(indexPath.row);
    if (indexPath.section == kTransfersSection) {
        // Tapping a transfer means retry, which does nothing unless that transfer has an error.
        if (row < contentArray_.size()) retryDownloadAtIndex(row);
    } else if (indexPath.section == kListingSection && row < allFiles_.size()) {
        tapListingRow(row);
    }
}

void DlMan::tapListingRow(std::size_t row) {
    auto keepAlive = shared_from_this();
    selectedRow_ = std::int32_t(row);
    // A copy, not a reference: entering a folder replaces allFiles_ while the entry's name is
    // still in use.
    const ListingEntry entry = allFiles_[row];
    // Stored before the action runs, because a sheet is answered later and finds its file by this
    // name.
    selectedFile_ = entry.file;
    switch (const RowTap::Action action = RowTap::actionFor(entry)) {
    case RowTap::Action::EnterFolder:
        // The parent row is served here as well, since goToDir passes its name on to leaveDir.
        goToDir(entry.file);
        break;
    case RowTap::Action::OpenPhotos:
        openPhotoViewer(RowTap::photoPages(allFiles_, saveTo_, row));
        break;
    case RowTap::Action::Preview:
        showDocumentPreview(core::Url::appendingPathComponent(saveTo_, entry.file));
        break;
    case RowTap::Action::ZipSheet:
    case RowTap::Action::FileSheet:
        showOptionsSheet(action);
        break;
    }
}

// The sheet is shown in the navigation controller's view, so nothing appears when the screen has
// none. The delegate is passed as a weak pointer, so the sheet does not keep the screen alive.
void DlMan::showOptionsSheet(RowTap::Action action) {
    auto self = std::dynamic_pointer_cast<DlMan>(shared_from_this());
    auto sheet = RowTap::optionsSheet(action, std::weak_ptr<ui::ActionSheetDelegate>(self));
    const auto navigation = navigationController();
    if (sheet && navigation) sheet->showInView(navigation->view());
}

void DlMan::showDocumentPreview(const std::string& path) {
    auto self = std::dynamic_pointer_cast<DlMan>(shared_from_this());
    auto preview = media::DocumentInteractionController::interactionControllerWithURL(core::Url::fileUrl(path).toString());
    // Set before presenting, as the preview asks its delegate for the controller, view and frame
    // to appear from.
    preview->setDelegate(std::weak_ptr<media::DocumentInteractionControllerDelegate>(self));
    preview->presentPreviewAnimated(true);
}

void DlMan::accessoryButtonTappedForRowWithIndexPath(ui::TableView&, ui::IndexPath indexPath) {
    if (indexPath.section != kListingSection || indexPath.row < 0 || std::size_t(indexPath.row) >= allFiles_.size()) return;
    if (auto navigation = navigationController()) {
        navigation->pushViewController(
            FileViewController::create(ui::TableViewStyle::Grouped, allFiles_[std::size_t(indexPath.row)].file), true);
    }
}

// Resolves the tapped file at the moment of use, through selectedEntry, which also brings
// selectedRow_ up to date. An empty result means the file is no longer listed, and both callers
// then do nothing.
std::optional<std::string> DlMan::actionPath() {
    auto entry = selectedEntry();
    if (!entry) return std::nullopt;
    return core::Url::appendingPathComponent(saveTo_, entry->file);
}

// Buttons are told apart by their titles, so a title changed where the sheet is built has to
// change here too. A title not matched below, or a file no longer listed, leads to no action.
void DlMan::clickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) {
    auto self = std::static_pointer_cast<DlMan>(shared_from_this());
    const auto path = actionPath();
    if (!path) return;
    const std::string title = sheet.buttonTitleAtIndex(buttonIndex);
    if (title == "Unzip") {
        if (ArchiveUnzip::unzipFileAtPath(*path, saveTo_)) reloadMyData();
    } else if (title == "Play on iPhone") {
        if (RowTap::isDocumentName(*path)) showDocumentPreview(*path);
        else playback_->play(*this, *path);
    } else if (title == "Rename") {
        // The field is kept because the alert is answered later, in the other
        // clickedButtonAtIndex, which reads the new name from it.
        myTextField_ = RenameAlert::show(std::weak_ptr<ui::AlertViewDelegate>(self)).textField;
    } else if (title == "Save to Photo Library") {
        media::PhotoLibrary::saveVideoAtPathToSavedPhotosAlbum(*path, self, &DlMan::didFinishSavingWithError, nullptr);
    }
}

// The path is looked up afresh when the alert is answered. After a successful rename selectedFile_
// still holds the old name, so further actions find no file until a row is tapped again.
void DlMan::clickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    auto keepAlive = shared_from_this();
    const auto path = actionPath();
    const std::string text = myTextField_ ? myTextField_->text() : std::string();
    if (!path || !RenameAlert::asksToSave(alert, buttonIndex)) return;
    // A failed move (an empty text, a name that exists, a file gone) changes nothing.
    FolderRename::move(saveTo_, core::Url::lastPathComponent(*path), text);
    reloadMyData();
}

void DlMan::valueChanged(ui::Slider& slider) { playback_->valueChanged(slider); }

void DlMan::moviePlayBackStateDidChange(const core::Notification& notification) {
    playback_->moviePlayBackStateDidChange(notification);
}

// Whether the save worked or not, nothing is shown.
void DlMan::didFinishSavingWithError(const std::string&, const std::optional<std::string>&, void*) {}

const std::shared_ptr<media::MoviePlayerViewController>& DlMan::theMovieView() const { return playback_->theMovieView(); }

const std::shared_ptr<ui::Slider>& DlMan::mySlider() const { return playback_->mySlider(); }

std::shared_ptr<ui::ViewController> DlMan::viewControllerForPreview(media::DocumentInteractionController&) {
    return shared_from_this();
}

std::shared_ptr<ui::View> DlMan::viewForPreview(media::DocumentInteractionController&) { return view(); }

std::optional<ui::Rect> DlMan::rectForPreview(media::DocumentInteractionController&) { return view()->frame(); }

void DlMan::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    view();
    // The folder's content can change while another screen is in front, so it is listed anew at
    // each appearance.
    reloadMyData();
}

void DlMan::viewDidAppear(bool animated) {
    ui::TableViewController::viewDidAppear(animated);
    decorateBarOnce();
}

// viewDidAppear runs at each return to the screen, so the tag on the title view records that the
// decoration is already there. Without that check the bar would be decorated again every time.
void DlMan::decorateBarOnce() {
    const auto& titleView = navigationItem()->titleView();
    if (titleView && titleView->tag() == kTitleTag) return;
    ScreenTitle::decorate(*this, kTitleText)->setTag(kTitleTag);
}
