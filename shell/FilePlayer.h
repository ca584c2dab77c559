#pragma once

#include "platform/media/Forward.h"

#include <memory>
#include <string>

// The full-screen player the program opens for a media address: a file source, playing at once with the
// program's own audio session left as it is, black behind the picture.
std::shared_ptr<media::MoviePlayerViewController> makeFilePlayerViewController(std::string contentURL);
