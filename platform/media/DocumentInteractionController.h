#pragma once

#include "platform/media/DocumentInteractionControllerDelegate.h"
#include "platform/media/Forward.h"
#include "platform/ui/Forward.h"

#include <memory>
#include <optional>
#include <string>

namespace media {

// Previews the document at a file address: the delegate names the controller that presents it, and the
// preview comes up modally over it, in a navigation bar with a Done button that dismisses it. The preview
// keeps this controller alive for as long as it is shown.
class DocumentInteractionController : public std::enable_shared_from_this<DocumentInteractionController> {
public:
    static std::shared_ptr<DocumentInteractionController> interactionControllerWithURL(std::string fileUrl);
    struct Private {
        explicit Private() = default;
    };
    DocumentInteractionController(std::string fileUrl, Private);

    const std::string& url() const { return url_; }
    // The document's path, empty when the address is no file address.
    std::string path() const;
    std::shared_ptr<DocumentInteractionControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<DocumentInteractionControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    // False when there is no delegate or no controller to present from, or the presenter refuses (it already
    // presents another). A document that cannot be read still shows: the preview says so.
    bool presentPreviewAnimated(bool animated);
    void dismissPreviewAnimated(bool animated);
    // The preview on screen, null when none is.
    std::shared_ptr<DocumentPreviewController> previewController() const { return preview_.lock(); }
    // What the delegate answered for the view and the rectangle of the last presentation. The preview
    // slides up as every modal controller does; these are where it comes from on screen.
    std::shared_ptr<ui::View> previewSourceView() const { return sourceView_.lock(); }
    const std::optional<ui::Rect>& previewSourceRect() const { return sourceRect_; }

private:
    std::string url_;
    std::weak_ptr<DocumentInteractionControllerDelegate> delegate_;
    std::weak_ptr<DocumentPreviewController> preview_;
    std::weak_ptr<ui::View> sourceView_;
    std::optional<ui::Rect> sourceRect_;
};

}  // namespace media
