/*
 * Sets and reads the extended attribute that marks an item as excluded from backup, with the
 * address form handing on to the path form.
 */
#include "downloads/BackupExclusion.h"

#include "platform/core/FileManager.h"
#include "platform/core/Url.h"

bool BackupExclusion::addSkipBackupAttributeToItemAtURL(const core::Url& url) {
    return url.isFileUrl() && addSkipBackupAttributeToItemAtPath(url.filePath());
}

bool BackupExclusion::addSkipBackupAttributeToItemAtPath(const std::filesystem::path& path) {
    return core::FileManager::setExtendedAttribute(path, kAttributeName, {1});
}

bool BackupExclusion::isExcluded(const std::filesystem::path& path) {
    const auto value = core::FileManager::extendedAttribute(path, kAttributeName);
    // A missing attribute or other bytes, such as {0} or {1, 0}, count as not excluded.
    return value && *value == std::vector<std::uint8_t>{1};
}
