#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Archives for tests, written with minizip's own writer.
class TestZip {
public:
    struct Entry {
        std::string name;
        std::string data;
        // A Zip64 entry is deflated with the 64-bit size fields. A lying entry holds all of `data` and declares 100 bytes and a CRC of 0.
        enum Kind { Deflated, Stored, SymbolicLink, LyingSize, Zip64 } kind = Deflated;
    };
    // False when minizip refuses a step.
    static bool write(const std::filesystem::path& path, const std::vector<Entry>& entries);
};
