#pragma once

#include "downloads/ListingEntry.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {
class ActionSheet;
class ActionSheetDelegate;
}  // namespace ui

// What a tap on a listing row does, by the entry's kind and name.
class RowTap {
public:
    enum class Action {
        EnterFolder,   // a folder, or the parent entry
        OpenPhotos,    // a name ending in .png or .jpg, in any case
        ZipSheet,      // a name ending in .zip: the sheet with "Unzip"
        Preview,       // ".pdf" or ".epub" anywhere in the name, in any case
        FileSheet,     // anything else: the sheet with "Play on iPhone", "Save to Photo Library", "Rename"
    };

    static Action actionFor(const ListingEntry& entry);
    static bool isPhotoName(std::string_view name);
    // ".pdf" or ".epub" anywhere, in any case: a name, or a whole path with its folders.
    static bool isDocumentName(std::string_view name);

    // The pages of the photo viewer opened from the listing's row `tapped`: every entry whose name ends in
    // .png or .jpg (a folder of such a name too), as a path in `folder`, in listing order, and the tapped
    // entry's place among them (0 when it is none of them).
    struct PhotoPages {
        std::vector<std::string> paths;
        int index = 0;
    };
    static PhotoPages photoPages(const std::vector<ListingEntry>& entries, const std::string& folder, std::size_t tapped);

    // The "Options" sheet of ZipSheet or FileSheet, black translucent, "Cancel" its cancel button, none for
    // the other actions.
    static std::shared_ptr<ui::ActionSheet> optionsSheet(Action action, std::weak_ptr<ui::ActionSheetDelegate> delegate);
};
