#pragma once

// Photo files and a recording delegate for the photo viewer's tests.

#include "downloads/KYPhoto.h"
#include "downloads/KYPhotoDelegate.h"
#include "tests/ui/TestImages.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace phototest {

inline void writeFile(const std::filesystem::path& path, const testimages::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A PNG of one colour, `w` by `h`, at `path`.
inline std::filesystem::path writePng(const std::filesystem::path& path, int w, int h, std::uint8_t grey = 200) {
    writeFile(path, testimages::solidPng(std::uint32_t(w), std::uint32_t(h), grey, grey, grey, 255));
    return path;
}

// Logs "finished" or "failed" for every report, with the photo's file name.
class RecordingDelegate : public KYPhotoDelegate {
public:
    std::vector<std::string> log;

    void photoDidFinishLoading(KYPhoto& photo) override { log.push_back("finished " + name(photo)); }
    void photoDidFailToLoad(KYPhoto& photo) override { log.push_back("failed " + name(photo)); }

private:
    static std::string name(const KYPhoto& photo) {
        return photo.photoPath() ? photo.photoPath()->filename().string() : std::string("image");
    }
};

}  // namespace phototest
