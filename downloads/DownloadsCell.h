#pragma once

#include "downloads/ListingEntry.h"
#include "downloads/TransferRecord.h"
#include "platform/ui/IndexPath.h"

#include <cstdint>
#include <string>
#include <string_view>

class QXTableViewCell;

// What the downloads screen's rows show, cell by cell.
class DownloadsCell {
public:
    static constexpr const char* kListingIdentifier = "Cell";
    static constexpr float kListingFontSize = 13.5f;
    static constexpr const char* kFolderImage = "folder.png";

    // "Cell" for a listing row; "Cell" then "%i-%i" of section and row for a Transfers row (Cell0-2), so that
    // each Transfers position keeps cells of its own.
    static std::string reuseIdentifier(ui::IndexPath indexPath);

    // A cell, new or reused, before it shows a row: no accessory, no selection look, empty texts, no image,
    // none of the three transfer views, and any view tagged 11, 22 or 33 gone from the content view.
    static void clear(QXTableViewCell& cell);
    // A file or folder of the listing.
    static void showEntry(QXTableViewCell& cell, const ListingEntry& entry);
    // A download: the record's progress view and its two labels, laid out by the cell.
    static void showTransfer(QXTableViewCell& cell, const TransferRecord& record);

    // The image a file's row asks for: its extension in lower case, every "3gp" in it replaced by "mp4",
    // followed by ".png" (".png" alone for a name without extension).
    static std::string imageNameForFile(std::string_view name);
    // "%.02f Mb" of the size in MiB: 1,572,864 bytes read "1.50 Mb".
    static std::string detailTextForSize(std::uint64_t bytes);
};
