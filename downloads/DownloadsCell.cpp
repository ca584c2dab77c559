/*
 * Fills the table cells of the downloads screen. A cell goes through clear first and then through
 * showEntry or showTransfer, which set only what their kind of row needs and rely on the rest
 * being blank. A transfer's labels and progress view belong to its record and are merely lent to
 * the cell.
 */
#include "downloads/DownloadsCell.h"

#include "downloads/HVColoredProgressView.h"
#include "downloads/QXTableViewCell.h"
#include "platform/core/Url.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

using ui::TableViewCell;

std::string DownloadsCell::reuseIdentifier(ui::IndexPath indexPath) {
    if (indexPath.section != 0) return kListingIdentifier;
    return std::string(kListingIdentifier) + std::to_string(indexPath.section) + "-" + std::to_string(indexPath.row);
}

// The cell's pointers to the transfer views are dropped and the views themselves are taken out of
// the content view; doing only the first would leave the old ones visible.
void DownloadsCell::clear(QXTableViewCell& cell) {
    cell.setAccessoryType(TableViewCell::AccessoryType::None);
    cell.setSelectionStyle(TableViewCell::SelectionStyle::None);
    cell.textLabel()->setText("");
    if (const auto detail = cell.detailTextLabel()) detail->setText("");
    cell.imageView()->setImage(nullptr);
    cell.setTitleLabel(nullptr);
    cell.setProgressLabel(nullptr);
    cell.setMyProgressView(nullptr);
    const auto& content = cell.contentView();
    for (int tag : {HVColoredProgressView::kNameLabelTag, HVColoredProgressView::kProgressLabelTag,
                    HVColoredProgressView::kProgressViewTag}) {
        // A transfer row's views sit directly in the content view; the loop bounds itself by their number.
        while (auto view = content->viewWithTag(tag)) {
            // A tag search can return the view it starts from; stopping here keeps the content
            // view in its cell and the loop finite.
            if (view == content) break;
            view->removeFromSuperview();
        }
    }
}

void DownloadsCell::showEntry(QXTableViewCell& cell, const ListingEntry& entry) {
    cell.setAccessoryType(TableViewCell::AccessoryType::DetailDisclosureButton);
    cell.setSelectionStyle(TableViewCell::SelectionStyle::Blue);
    const auto& text = cell.textLabel();
    text->setText(entry.file);
    text->setFont(ui::Font::systemFont(kListingFontSize));
    // A folder shows no size, so its detail text stays as empty as clear left it.
    if (entry.isDir) {
        cell.imageView()->setImage(ui::Image::named(kFolderImage));
        return;
    }
    // A file without a known size reads "0.00 Mb".
    if (const auto detail = cell.detailTextLabel()) detail->setText(detailTextForSize(entry.size.value_or(0)));
    cell.imageView()->setImage(ui::Image::named(imageNameForFile(entry.file)));
}

void DownloadsCell::showTransfer(QXTableViewCell& cell, const TransferRecord& record) {
    // clear does not reset this flag; the separate reuse identifiers keep flagged cells away from
    // listing rows.
    cell.setIsDownload(true);
    if (!record.progress) return;
    cell.setTitleLabel(record.progress->nameLabel());
    cell.setProgressLabel(record.progress->pLab());
    cell.setMyProgressView(record.progress);
    cell.setNeedsLayout();
}

// "clip.3GP" gives "3gp", then "mp4", and so "mp4.png". The lambda takes unsigned char because
// std::tolower is undefined for negative values.
std::string DownloadsCell::imageNameForFile(std::string_view name) {
    std::string extension = core::Url::pathExtension(name);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (std::size_t at = extension.find("3gp"); at != std::string::npos; at = extension.find("3gp", at + 3))
        extension.replace(at, 3, "mp4");
    return extension + ".png";
}

// Small files round to two decimals: 10,000 bytes read "0.01 Mb". The largest 64-bit size needs 20
// characters, well within the buffer.
std::string DownloadsCell::detailTextForSize(std::uint64_t bytes) {
    char text[64];
    std::snprintf(text, sizeof text, "%.02f Mb", double(bytes) / 1048576.0);
    return text;
}
