/*
 * Picks the folder the downloads screen starts in and empties the older location into it. choose
 * looks for the system application first and calls migrate only when that is absent and the older
 * location exists; its choice stands even if the migration fails.
 */
#include "downloads/DownloadsFolder.h"

#include "downloads/BackupExclusion.h"
#include "platform/core/FileManager.h"
#include "platform/core/Sandbox.h"

#include <filesystem>

using core::FileManager;

DownloadsFolder::Locations DownloadsFolder::Locations::standard() {
    return {kSystemApplicationPath, kSystemDownloadsFolder, core::Sandbox::documents().string(),
            (core::Sandbox::caches() / "Documents").string()};
}

DownloadsFolder::Choice DownloadsFolder::choose(const Locations& locations) {
    if (FileManager::fileExists(locations.systemApplication)) {
        FileManager::createDirectory(locations.systemDownloads);
        return {locations.systemDownloads, std::nullopt};
    }
    Choice choice{locations.documents, locations.documents};
    if (FileManager::fileExists(locations.olderLocation)) migrate(locations.olderLocation, choice.saveTo);
    return choice;
}

bool DownloadsFolder::migrate(const std::string& olderLocation, const std::string& saveTo) {
    const std::filesystem::path from = olderLocation, to = saveTo;
    const auto entries = FileManager::subpaths(from);
    if (!entries) return false;
    std::string movedFolder;  // the last folder moved whole, with a trailing "/"
    for (const std::string& relative : *entries) {
        // The trailing "/" matters: after moving "a", the item "a/x" is skipped but "ab" is not.
        if (!movedFolder.empty() && relative.starts_with(movedFolder)) continue;
        // Read before the move, while the item is still at its old path. Links are not followed,
        // so a link to a folder is not taken for a folder.
        const bool isFolder = FileManager::isDirectory(from / relative, FileManager::Links::DontFollow);
        const bool moved = FileManager::moveItem(from / relative, to / relative);
        BackupExclusion::addSkipBackupAttributeToItemAtPath(to / relative);
        if (!moved) return false;
        if (isFolder) movedFolder = relative + "/";
    }
    FileManager::removeItem(from);
    return true;
}
