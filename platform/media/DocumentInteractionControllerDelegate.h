#pragma once

#include "platform/ui/Forward.h"
#include "platform/ui/Geometry.h"

#include <memory>
#include <optional>

namespace media {

class DocumentInteractionController;

// Where a document's preview is shown. Only the presenting controller is indispensable; the view and the
// rectangle name where the preview comes from.
class DocumentInteractionControllerDelegate {
public:
    virtual ~DocumentInteractionControllerDelegate() = default;
    virtual std::shared_ptr<ui::ViewController> viewControllerForPreview(DocumentInteractionController& controller) = 0;
    virtual std::shared_ptr<ui::View> viewForPreview(DocumentInteractionController& controller) {
        (void)controller;
        return nullptr;
    }
    virtual std::optional<ui::Rect> rectForPreview(DocumentInteractionController& controller) {
        (void)controller;
        return std::nullopt;
    }
};

}  // namespace media
