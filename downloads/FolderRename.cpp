/*
 * Renames by moving within one folder: both names are joined to the folder's path, and the file
 * manager's result goes back to the caller.
 */
#include "downloads/FolderRename.h"

#include "platform/core/FileManager.h"
#include "platform/core/Url.h"

bool FolderRename::move(std::string_view folder, std::string_view from, std::string_view to) {
    // An empty name would name the folder itself.
    if (to.empty() || from.empty()) return false;
    return core::FileManager::moveItem(core::Url::appendingPathComponent(folder, from),
                                       core::Url::appendingPathComponent(folder, to));
}
