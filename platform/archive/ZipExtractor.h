#pragma once

#include "platform/archive/ZipLimits.h"

#include <filesystem>
#include <string>

namespace archive {

// Extracts every entry of a zip archive into a folder: folders are made, files of the same name
// overwritten, no password. Nothing lands outside the folder: unsafe names fail (ZipEntryName), symbolic-link
// entries are skipped, and every folder and file is opened below the destination without following a
// link, so a link already in the folder is never written through. Bytes are counted as they inflate,
// against the declared size and the limits. A large archive inflates on several threads at once while the
// call waits, each entry into a part file beside its place; the entries take their places in the archive's
// order, so the first one that fails ends the extraction, the entries before it stay and none after it
// appears (only folders they needed may).
class ZipExtractor {
public:
    enum class Outcome {
        Extracted,
        ArchiveUnreadable,  // not a zip archive, or none at that path
        DestinationUnusable,
        UnsafeName,
        EntryUnreadable,    // damaged data, a CRC mismatch, an encrypted entry
        EntryUnwritable,    // the disk refused it, or a link or another kind of file stands at its place
        TooLarge,
    };

    explicit ZipExtractor(ZipLimits limits = {}) : limits_(limits) {}

    // True when the whole archive went through.
    static bool unzipFileAtPath(const std::filesystem::path& archive, const std::filesystem::path& destination) {
        return ZipExtractor().extract(archive, destination) == Outcome::Extracted;
    }

    Outcome extract(const std::filesystem::path& archive, const std::filesystem::path& destination);
    // The name of the entry that failed the last extraction, empty when none did.
    const std::string& failedEntry() const { return failedEntry_; }

private:
    ZipLimits limits_;
    std::string failedEntry_;
};

}  // namespace archive
