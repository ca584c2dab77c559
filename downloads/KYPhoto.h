#pragma once

#include "platform/ui/Forward.h"
#include "platform/ui/ImageLimits.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class KYPhotoDelegate;

// One photo of the photo viewer: an image given to it, or where its image lives (a file or an address). It
// loads and decodes the image on a thread of its own when asked, reports to the delegate on the main thread,
// and gives the image up when asked, but only when it could load it again.
class KYPhoto : public std::enable_shared_from_this<KYPhoto> {
public:
    // What one photo may cost to decode: larger photos decode at the smallest size that covers this box (they
    // keep their size in points), and a decode that would take more memory is refused.
    static constexpr int kMaxDecodedSide = 4096;
    static constexpr std::size_t kMaxDecodeBytes = 160u << 20;
    // Files longer than this are not read.
    static constexpr std::uintmax_t kMaxFileBytes = 128u << 20;
    static ui::ImageLimits decodeLimits() { return {kMaxDecodedSide, kMaxDecodedSide, kMaxDecodeBytes}; }

    static std::shared_ptr<KYPhoto> photoWithImage(std::shared_ptr<const ui::Image> image);
    static std::shared_ptr<KYPhoto> photoWithFilePath(std::filesystem::path path);
    static std::shared_ptr<KYPhoto> photoWithURL(std::string url);

    struct Private {};
    KYPhoto(Private, std::shared_ptr<const ui::Image> image, std::optional<std::filesystem::path> path,
            std::optional<std::string> url);

    const std::optional<std::filesystem::path>& photoPath() const { return photoPath_; }
    const std::optional<std::string>& photoURL() const { return photoURL_; }

    bool isImageAvailable() const { return photoImage() != nullptr; }
    // The image held now; never loads.
    std::shared_ptr<const ui::Image> image() const { return photoImage(); }
    // The image, read and decoded first when none is held. Blocks: only the background work calls it.
    std::shared_ptr<const ui::Image> obtainImage();
    // Drops the image when the photo can load it again.
    void releasePhoto();
    // Main thread. Starts a load on a new thread unless one is under way, whose report then goes to the
    // delegate it was started with; the delegate is kept until its report has run.
    void obtainImageInBackgroundAndNotify(std::shared_ptr<KYPhotoDelegate> delegate);

    // Written by the load's thread, read and cleared on the main thread.
    std::shared_ptr<const ui::Image> photoImage() const;
    void setPhotoImage(std::shared_ptr<const ui::Image> image);
    bool workingInBackground() const { return workingInBackground_; }
    void setWorkingInBackground(bool working) { workingInBackground_ = working; }

private:
    void doBackgroundWork(const std::shared_ptr<KYPhotoDelegate>& delegate);
    std::shared_ptr<const ui::Image> loadFromPath() const;
    std::shared_ptr<const ui::Image> loadFromURL() const;

    const std::optional<std::filesystem::path> photoPath_;
    const std::optional<std::string> photoURL_;
    mutable std::mutex imageMutex_;
    std::shared_ptr<const ui::Image> photoImage_;
    std::atomic<bool> workingInBackground_ = false;
};
