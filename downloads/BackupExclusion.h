#pragma once

#include "platform/core/Forward.h"

#include <filesystem>

// Marks items as excluded from backup: the extended attribute "com.apple.MobileBackup" (in the user
// namespace here) with the one-byte value 1.
class BackupExclusion {
public:
    static constexpr const char* kAttributeName = "com.apple.MobileBackup";

    // False when the address is no file address or the attribute could not be set (nothing there, a file
    // system without user attributes).
    static bool addSkipBackupAttributeToItemAtURL(const core::Url& url);
    static bool addSkipBackupAttributeToItemAtPath(const std::filesystem::path& path);
    static bool isExcluded(const std::filesystem::path& path);
};
