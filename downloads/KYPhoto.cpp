#include "downloads/KYPhoto.h"

#include "downloads/ImageDecompress.h"
#include "downloads/KYPhotoDelegate.h"
#include "platform/core/Background.h"
#include "platform/core/RunLoop.h"
#include "platform/net/UrlLoader.h"
#include "platform/ui/Image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <thread>
#include <vector>

namespace {

// The whole file, read past the file-system cache's keeping: the pages it read are let go afterwards, so that
// large photos do not fill it. No value for anything but a readable regular file within `limit` bytes.
std::optional<std::vector<std::uint8_t>> readUncached(const std::filesystem::path& path, std::uintmax_t limit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> data;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && std::uintmax_t(info.st_size) <= limit) {
        std::vector<std::uint8_t> bytes(std::size_t(info.st_size));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += std::size_t(n);
        }
        if (done == bytes.size()) data = std::move(bytes);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    }
    ::close(fd);
    return data;
}

}  // namespace

KYPhoto::KYPhoto(Private, std::shared_ptr<const ui::Image> image, std::optional<std::filesystem::path> path,
                 std::optional<std::string> url)
    : photoPath_(std::move(path)), photoURL_(std::move(url)) {
    setPhotoImage(std::move(image));
}

std::shared_ptr<KYPhoto> KYPhoto::photoWithImage(std::shared_ptr<const ui::Image> image) {
    return std::make_shared<KYPhoto>(Private{}, std::move(image), std::nullopt, std::nullopt);
}

std::shared_ptr<KYPhoto> KYPhoto::photoWithFilePath(std::filesystem::path path) {
    return std::make_shared<KYPhoto>(Private{}, nullptr, std::move(path), std::nullopt);
}

std::shared_ptr<KYPhoto> KYPhoto::photoWithURL(std::string url) {
    return std::make_shared<KYPhoto>(Private{}, nullptr, std::nullopt, std::move(url));
}

std::shared_ptr<const ui::Image> KYPhoto::photoImage() const {
    std::lock_guard lock(imageMutex_);
    return photoImage_;
}

void KYPhoto::setPhotoImage(std::shared_ptr<const ui::Image> image) {
    std::shared_ptr<const ui::Image> old;
    {
        std::lock_guard lock(imageMutex_);
        old = std::exchange(photoImage_, std::move(image));
    }
    // Freeing a decoded photo hands tens of megabytes back to the system, which would hold up the main thread
    // for milliseconds: the pool lets go of it.
    if (old) core::Background::run([old = std::move(old)]() mutable { old.reset(); });
}

std::shared_ptr<const ui::Image> KYPhoto::loadFromPath() const {
    auto data = readUncached(*photoPath_, kMaxFileBytes);
    return data ? ui::Image::fromData(*data, decodeLimits()) : nullptr;
}

// The shared HTTP client lives on the main thread: the request is handed there and this thread waits for
// the answer, whatever its status.
std::shared_ptr<const ui::Image> KYPhoto::loadFromURL() const {
    auto answer = std::make_shared<std::promise<std::vector<std::uint8_t>>>();
    auto future = answer->get_future();
    net::UrlRequest request{*photoURL_};
    core::RunLoop::main().post([request, answer] {
        net::UrlLoader::sendAsynchronousRequest(
            request, [answer](const auto&, const std::vector<std::uint8_t>& data, const auto&) { answer->set_value(data); });
    });
    const std::vector<std::uint8_t> data = future.get();
    return data.empty() ? nullptr : ui::Image::fromData(data, decodeLimits());
}

std::shared_ptr<const ui::Image> KYPhoto::obtainImage() {
    if (auto held = photoImage()) return held;
    std::shared_ptr<const ui::Image> image;
    if (photoPath_) {
        image = loadFromPath();
    } else if (photoURL_) {
        image = loadFromURL();
    }
    decompress(image.get());
    setPhotoImage(std::move(image));
    return photoImage();
}

void KYPhoto::releasePhoto() {
    if ((photoPath_ || photoURL_) && isImageAvailable()) setPhotoImage(nullptr);
}

void KYPhoto::obtainImageInBackgroundAndNotify(std::shared_ptr<KYPhotoDelegate> delegate) {
    if (workingInBackground()) return;
    setWorkingInBackground(true);
    // The thread holds the photo and the delegate until it ends.
    std::thread([self = shared_from_this(), delegate = std::move(delegate)] { self->doBackgroundWork(delegate); })
        .detach();
}

void KYPhoto::doBackgroundWork(const std::shared_ptr<KYPhotoDelegate>& delegate) {
    const bool loaded = obtainImage() != nullptr;
    core::RunLoop::main().post([self = shared_from_this(), delegate, loaded] {
        if (!delegate) return;
        if (loaded) {
            delegate->photoDidFinishLoading(*self);
        } else {
            delegate->photoDidFailToLoad(*self);
        }
    });
    // After the report is queued, so the report may run while the flag still reads true.
    setWorkingInBackground(false);
}
