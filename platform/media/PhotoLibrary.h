#pragma once

#include "platform/ui/Forward.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace media {

// The saved-photos album: the folder Media/DCIM of the program's home. A saved video is copied there under
// its own name (with " 2", " 3", ... before the extension when the album has one of that name already); a
// saved image becomes IMG_1.PNG, IMG_2.PNG, ... Either appears in the album only once it is whole.
class PhotoLibrary {
public:
    // The video's path as given, and nothing or why it was not saved.
    using Completion = std::function<void(const std::string& videoPath, const std::optional<std::string>& error)>;

    static std::filesystem::path savedPhotosAlbum();

    // Takes the file only when it decodes as a video (VideoProbe). The probe and the copy run on a thread
    // of their own; the completion comes on the main run loop.
    static void saveVideoAtPathToSavedPhotosAlbum(const std::string& videoPath, Completion completion);
    // The same, calling `method` on `target` with `contextInfo`, unless the target has gone by then.
    template <class T>
    static void saveVideoAtPathToSavedPhotosAlbum(
        const std::string& videoPath, const std::shared_ptr<T>& target,
        void (T::*method)(const std::string& videoPath, const std::optional<std::string>& error, void* contextInfo),
        void* contextInfo) {
        std::weak_ptr<T> weak = target;
        saveVideoAtPathToSavedPhotosAlbum(videoPath, [weak, method, contextInfo](const std::string& path,
                                                                                 const std::optional<std::string>& error) {
            if (auto t = weak.lock()) (t.get()->*method)(path, error, contextInfo);
        });
    }

    // The blocking part, on the calling thread: the probe, then the copy. Nothing or why not.
    static std::optional<std::string> saveVideoNow(const std::filesystem::path& video, const std::filesystem::path& album);

    // Nothing or why the image was not saved.
    using ImageCompletion = std::function<void(const std::optional<std::string>& error)>;
    // Writes the image as a PNG in the background; the completion comes on the main run loop. Main thread.
    static void writeImageToSavedPhotosAlbum(std::shared_ptr<const ui::Image> image, ImageCompletion completion);
    // The blocking part, on the calling thread.
    static std::optional<std::string> writeImageNow(const ui::Image& image, const std::filesystem::path& album);
};

}  // namespace media
