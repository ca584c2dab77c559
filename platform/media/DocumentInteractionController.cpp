/*
 * Turns a file address into a modal preview, with the delegate choosing the presenter. The preview
 * holds this controller strongly while this controller holds the preview weakly, so the two form
 * no cycle. Once a preview has gone, its weak pointer is empty and a new one may be presented.
 */
#include "platform/media/DocumentInteractionController.h"

#include "platform/core/Url.h"
#include "platform/media/DocumentPreviewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace media {

std::shared_ptr<DocumentInteractionController> DocumentInteractionController::interactionControllerWithURL(std::string fileUrl) {
    return std::make_shared<DocumentInteractionController>(std::move(fileUrl), Private{});
}

DocumentInteractionController::DocumentInteractionController(std::string fileUrl, Private) : url_(std::move(fileUrl)) {}

std::string DocumentInteractionController::path() const {
    const auto parsed = core::Url::parse(url_);
    return parsed && parsed->isFileUrl() ? parsed->filePath() : std::string();
}

bool DocumentInteractionController::presentPreviewAnimated(bool animated) {
    // Holds this controller through the delegate's calls, which might drop the last outside
    // reference; the preview then gets its own share.
    auto keepAlive = shared_from_this();
    const auto delegate = delegate_.lock();
    if (!delegate || preview_.lock()) return false;
    const auto presenter = delegate->viewControllerForPreview(*this);
    if (!presenter) return false;
    sourceView_ = delegate->viewForPreview(*this);
    sourceRect_ = delegate->rectForPreview(*this);

    auto preview = std::make_shared<DocumentPreviewController>(keepAlive);
    auto navigation = std::make_shared<ui::NavigationController>(preview);
    if (!presenter->presentModalViewController(navigation, animated)) return false;
    // Recorded only after the presenter accepts, so a refused attempt leaves no preview on record
    // and a later one may try again.
    preview_ = preview;
    return true;
}

void DocumentInteractionController::dismissPreviewAnimated(bool animated) {
    if (auto preview = preview_.lock()) preview->dismissModalViewControllerAnimated(animated);
}

}  // namespace media
