#pragma once

#include "platform/ui/Forward.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// Writes an image to the saved-photos album (media::PhotoLibrary's) and answers on the main thread: no error
// means it was saved.
// Main thread.
void writeImageToSavedPhotosAlbum(std::shared_ptr<const ui::Image> image,
                                  std::function<void(const std::optional<std::string>& error)> completion);
