/*
 * Shows one document in whichever view fits its leading bytes. loadView() settles kind_ and builds
 * the pages view, the web view or the message; viewDidLoad() relies on that kind to add the bar
 * items and open the first chapter, and viewWillAppear() shows the toolbar only if chapter arrows
 * were made. viewDidUnload() drops the views, items and book, so a later load sniffs and unpacks
 * the file again.
 */
#include "platform/media/DocumentPreviewController.h"

#include "platform/core/Url.h"
#include "platform/media/DocumentInteractionController.h"
#include "platform/media/PdfDocument.h"
#include "platform/media/PdfPagesView.h"
#include "platform/web/WebView.h"
#include "platform/ui/Autoresizing.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/LineBreakMode.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <string_view>

namespace media {

namespace {

using Kind = DocumentPreviewController::Kind;

// The file's first bytes say what it is: a PDF's header may follow some junk (readers allow 1 KiB of it),
// an EPUB is a zip archive.
Kind sniff(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::array<char, 1024> head{};
    in.read(head.data(), head.size());
    // Only the bytes actually read are searched: a 300-byte file gives a view of 300, and one that
    // fails to open gives an empty view, which ends as Unreadable.
    const std::string_view bytes(head.data(), static_cast<std::size_t>(in.gcount()));
    if (bytes.find("%PDF-") != std::string_view::npos) return Kind::Pdf;
    // The zip signature must stand at the very start and fits other zip archives too;
    // EpubBook::open() later decides whether this one is a book.
    if (bytes.starts_with(std::string_view("PK\x03\x04", 4))) return Kind::Epub;
    return Kind::Unreadable;
}

constexpr auto kFlexibleSize = ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight;

}  // namespace

DocumentPreviewController::DocumentPreviewController(std::shared_ptr<DocumentInteractionController> owner)
    : owner_(std::move(owner)) {
    setTitle(core::Url::lastPathComponent(owner_->path()));
}

DocumentPreviewController::~DocumentPreviewController() {
    // Members are destroyed in reverse order, so book_, and perhaps its folder with it, goes
    // before webView_; the load is stopped while the chapter files still exist.
    if (webView_) webView_->stopLoading();
}

void DocumentPreviewController::loadView() {
    ui::ViewController::loadView();
    auto root = view();
    root->setBackgroundColor(ui::Color::whiteColor());
    const ui::Rect bounds = root->bounds();
    const std::string path = owner_->path();
    kind_ = path.empty() ? Kind::Unreadable : sniff(path);

    if (kind_ == Kind::Pdf) {
        if (auto document = PdfDocument::open(path)) {
            pages_ = std::make_shared<PdfPagesView>(bounds, std::move(document));
            pages_->setAutoresizingMask(kFlexibleSize);
            root->addSubview(pages_);
        } else {
            // A file with a PDF header that will not open ends at the message below, as does a zip
            // that is no book.
            kind_ = Kind::Unreadable;
        }
    } else if (kind_ == Kind::Epub) {
        book_ = EpubBook::open(path);
        if (book_) {
            webView_ = web::WebView::create(bounds);
            // A chapter reads nothing outside its own book, whatever its references say.
            webView_->setFileRoot(book_->folder().string());
            webView_->setAutoresizingMask(kFlexibleSize);
            root->addSubview(webView_);
        } else {
            kind_ = Kind::Unreadable;
        }
    }
    if (kind_ == Kind::Unreadable) showMessage();
}

void DocumentPreviewController::viewDidLoad() {
    auto self = std::static_pointer_cast<DocumentPreviewController>(shared_from_this());
    std::weak_ptr<DocumentPreviewController> weak = self;
    done_ = ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::Done);
    done_->setStyle(ui::BarButtonItem::Style::Done);
    // The preview owns the item, so the handler holds the preview weakly; a strong pointer would
    // make a cycle that keeps both alive.
    done_->setTarget(weak, [weak](ui::BarButtonItem&) {
        if (auto preview = weak.lock()) preview->dismissModalViewControllerAnimated(true);
    });
    navigationItem()->setRightBarButtonItem(done_);
    if (kind_ != Kind::Epub) return;
    // The arrows come first because showChapter() sets their enabled state.
    if (chapterCount() > 1) makeChapterItems();
    showChapter(0);
}

void DocumentPreviewController::makeChapterItems() {
    std::weak_ptr<DocumentPreviewController> weak = std::static_pointer_cast<DocumentPreviewController>(shared_from_this());
    const auto step = [weak](int by) {
        return [weak, by](ui::BarButtonItem&) {
            // chapter_ is read at the tap, not when the item is made, so the same handler works
            // from any chapter; showChapter() ignores a step past either end.
            if (auto preview = weak.lock()) preview->showChapter(preview->chapter_ + by);
        };
    };
    previous_ = ui::BarButtonItem::withImage(ui::Image::named("UIBarButtonItemArrowLeft.png"), ui::BarButtonItem::Style::Plain);
    previous_->setTarget(weak, step(-1));
    next_ = ui::BarButtonItem::withImage(ui::Image::named("UIBarButtonItemArrowRight.png"), ui::BarButtonItem::Style::Plain);
    next_->setTarget(weak, step(1));
    const auto space = ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::FlexibleSpace);
    setToolbarItems({previous_, space, next_});
}

void DocumentPreviewController::viewWillAppear(bool animated) {
    if (auto navigation = navigationController()) navigation->setToolbarHidden(!previous_, animated);
}

void DocumentPreviewController::viewDidUnload() {
    if (webView_) webView_->stopLoading();
    webView_.reset();
    pages_.reset();
    message_.reset();
    done_ = previous_ = next_ = nullptr;
    setToolbarItems({});
    book_.reset();
    chapter_ = -1;
}

void DocumentPreviewController::showChapter(int index) {
    if (!webView_ || index < 0 || index >= chapterCount()) return;
    chapter_ = index;
    // Both arrows are made together, so one check covers them. With three chapters, index 0
    // enables only next, since 1 < 3, and index 2 only previous, since 3 < 3 fails.
    if (previous_) {
        previous_->setEnabled(index > 0);
        next_->setEnabled(index + 1 < chapterCount());
    }
    webView_->loadRequest({core::Url::fileUrl(book_->chapters()[std::size_t(index)].string()).toString()});
}

void DocumentPreviewController::showMessage() {
    const ui::Rect bounds = view()->bounds();
    // Leaves 20 points on each side: a width of 320 gives 280, and one under 40 gives 0 instead of
    // a negative width.
    message_ = ui::Label::create({20, 0, std::max(0.f, bounds.width() - 40), bounds.height()});
    message_->setAutoresizingMask(kFlexibleSize);
    message_->setText(kUnreadableMessage);
    message_->setTextAlignment(ui::TextAlignment::Center);
    message_->setNumberOfLines(0);
    message_->setTextColor(ui::Color::white(0.4f));
    view()->addSubview(message_);
}

}  // namespace media
