#pragma once

#include "platform/media/Forward.h"
#include "platform/media/EpubBook.h"
#include "platform/ui/Forward.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace web {
class WebView;
}

namespace media {

// The preview of one document, titled with its file name, with Done on the right of its navigation bar.
// What the file holds decides how it shows, whatever its name says: a PDF's pages in a PdfPagesView, an
// EPUB book's chapters one at a time in a web view, with arrows on a toolbar to the spine's previous and next
// chapter, anything else as a message.
class DocumentPreviewController : public ui::ViewController {
public:
    enum class Kind { Pdf, Epub, Unreadable };
    static constexpr const char* kUnreadableMessage = "This document cannot be shown.";

    explicit DocumentPreviewController(std::shared_ptr<DocumentInteractionController> owner);
    ~DocumentPreviewController() override;
    std::string_view className() const override { return "DocumentPreviewController"; }

    // Known once the view has loaded.
    Kind kind() const { return kind_; }
    const std::shared_ptr<ui::BarButtonItem>& doneItem() const { return done_; }
    // Made for a book of more than one chapter.
    const std::shared_ptr<ui::BarButtonItem>& previousItem() const { return previous_; }
    const std::shared_ptr<ui::BarButtonItem>& nextItem() const { return next_; }
    const std::shared_ptr<PdfPagesView>& pagesView() const { return pages_; }
    const std::shared_ptr<web::WebView>& webView() const { return webView_; }
    const std::shared_ptr<ui::Label>& messageLabel() const { return message_; }

    // An EPUB book's chapters and the one shown; showChapter ignores an index out of range.
    int chapterCount() const { return book_ ? static_cast<int>(book_->chapters().size()) : 0; }
    int chapterIndex() const { return chapter_; }
    void showChapter(int index);

    void loadView() override;
    void viewDidLoad() override;
    void viewDidUnload() override;
    void viewWillAppear(bool animated) override;

private:
    void showMessage();
    void makeChapterItems();

    // Kept until the preview goes, as the interaction controller's caller may have let it go.
    std::shared_ptr<DocumentInteractionController> owner_;
    Kind kind_ = Kind::Unreadable;
    std::shared_ptr<ui::BarButtonItem> done_, previous_, next_;
    std::shared_ptr<PdfPagesView> pages_;
    std::shared_ptr<web::WebView> webView_;
    std::shared_ptr<ui::Label> message_;
    std::optional<EpubBook> book_;
    int chapter_ = -1;
};

}  // namespace media
