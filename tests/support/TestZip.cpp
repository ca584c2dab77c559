/*
 * Writes each entry through minizip, choosing method, header fields and way of closing by the
 * entry's kind.
 */
#include "tests/support/TestZip.h"

#include <zip.h>

#include <sys/stat.h>

bool TestZip::write(const std::filesystem::path& path, const std::vector<Entry>& entries) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    bool ok = true;
    for (const Entry& entry : entries) {
        zip_fileinfo info{};
        const bool link = entry.kind == Entry::SymbolicLink;
        // The upper 16 bits hold the Unix file mode, which is how a symbolic link is told from a
        // regular file.
        info.external_fa = static_cast<uLong>(link ? S_IFLNK | 0777 : S_IFREG | 0644) << 16;
        const bool deflated = entry.kind == Entry::Deflated || entry.kind == Entry::Zip64;
        const int method = deflated ? Z_DEFLATED : 0;
        // In raw mode minizip takes the size and CRC from the closing call, which is what lets the
        // entry declare false ones.
        const int raw = entry.kind == Entry::LyingSize ? 1 : 0;
        constexpr uLong kMadeOnUnix = 3 << 8 | 20;
        ok = ok && zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                           method ? Z_DEFAULT_COMPRESSION : 0, raw, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY,
                                           nullptr, 0, kMadeOnUnix, 0, entry.kind == Entry::Zip64 ? 1 : 0) == ZIP_OK;
        if (ok && !entry.data.empty())
            ok = zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size())) == ZIP_OK;
        if (ok) ok = (raw ? zipCloseFileInZipRaw(zip, 100, 0) : zipCloseFileInZip(zip)) == ZIP_OK;
    }
    // zipClose comes first so that the archive is closed even after a failed entry.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}
