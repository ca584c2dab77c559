/*
 * Sorts a listing entry into a tap action by its folder flag and name, and prepares what some
 * actions need: the photo viewer's page paths or an options sheet. Names are compared in lowercase
 * copies, while the paths keep the original spelling. The tap decision and the page list share one
 * photo test, so they agree on what a photo is.
 */
#include "downloads/RowTap.h"

#include "platform/core/Url.h"
#include "platform/ui/ActionSheet.h"

#include <algorithm>
#include <cctype>

namespace {

std::string lowercase(std::string_view text) {
    std::string lower(text);
    // The parameter is unsigned because std::tolower is undefined for negative values, which bytes
    // of non-ASCII names can be where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower;
}

}  // namespace

bool RowTap::isPhotoName(std::string_view name) {
    const std::string lower = lowercase(name);
    return lower.ends_with(".png") || lower.ends_with(".jpg");
}

bool RowTap::isDocumentName(std::string_view name) {
    const std::string lower = lowercase(name);
    return lower.find(".pdf") != std::string::npos || lower.find(".epub") != std::string::npos;
}

// The order decides names that fit several cases: a folder called "a.png" is entered, and
// "book.pdf.zip" gets the unzip sheet although it also contains ".pdf".
RowTap::Action RowTap::actionFor(const ListingEntry& entry) {
    if (entry.isDir) return Action::EnterFolder;
    if (isPhotoName(entry.file)) return Action::OpenPhotos;
    const std::string lower = lowercase(entry.file);
    if (lower.ends_with(".zip")) return Action::ZipSheet;
    if (isDocumentName(entry.file)) return Action::Preview;
    return Action::FileSheet;
}

RowTap::PhotoPages RowTap::photoPages(const std::vector<ListingEntry>& entries, const std::string& folder,
                                      std::size_t tapped) {
    PhotoPages pages;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!isPhotoName(entries[i].file)) continue;
        // The index is read before the push, so it is the tapped entry's own place: for a.txt,
        // b.png, c.jpg with row 2 tapped it is 1.
        if (i == tapped) pages.index = int(pages.paths.size());
        pages.paths.push_back(core::Url::appendingPathComponent(folder, entries[i].file));
    }
    return pages;
}

std::shared_ptr<ui::ActionSheet> RowTap::optionsSheet(Action action, std::weak_ptr<ui::ActionSheetDelegate> delegate) {
    std::vector<std::string> buttons;
    if (action == Action::ZipSheet)
        buttons = {"Unzip"};
    else if (action == Action::FileSheet)
        buttons = {"Play on iPhone", "Save to Photo Library", "Rename"};
    else
        return nullptr;
    auto sheet = ui::ActionSheet::create("Options", std::move(delegate), "Cancel", std::nullopt, std::move(buttons));
    sheet->setActionSheetStyle(ui::ActionSheet::Style::BlackTranslucent);
    return sheet;
}
