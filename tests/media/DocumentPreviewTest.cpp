/*
 * Opens PDF and EPUB files through the interaction controller and checks what the preview shows,
 * down to single pixels. Each test writes its documents into a temporary folder, presents them
 * from a Presenter in a window with no real screen, and leaves through the Done button. present()
 * lets its interaction controller go, so the preview on screen has to keep it alive until
 * tapDone() ends both. Web content loads on the run loop, so the tests wait for it before they
 * read a title or a pixel.
 */
#include "platform/media/DocumentInteractionController.h"
#include "platform/media/DocumentPreviewController.h"
#include "platform/media/EpubBook.h"
#include "platform/media/PdfDocument.h"
#include "platform/media/PdfPagesView.h"

#include "tests/support/FreshProcess.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestZip.h"

#include "platform/core/RunLoop.h"
#include "platform/core/Url.h"
#include "platform/web/WebView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/HeadlessDisplay.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using media::DocumentInteractionController;
using media::DocumentPreviewController;
namespace fs = std::filesystem;

namespace {

// Sizes are in points and colours run from 0 to 1, as Cairo takes them.
struct PdfPage {
    double width, height;
    double r, g, b;
};

// One filled page per entry, written by Cairo's PDF surface.
void writePdf(const fs::path& path, const std::vector<PdfPage>& pages) {
    // Needs at least one page, since the first one sizes the surface.
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), pages.front().width, pages.front().height);
    cairo_t* cr = cairo_create(surface);
    for (const PdfPage& page : pages) {
        // Cairo applies the size to the current page, so it has to be set before anything is
        // painted on it.
        cairo_pdf_surface_set_size(surface, page.width, page.height);
        cairo_set_source_rgb(cr, page.r, page.g, page.b);
        cairo_paint(cr);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    // Finishing writes the end of the file, so the status is read only afterwards, when it covers
    // all the writing. A failed assertion leaves this helper alone; the calling test goes on.
    cairo_surface_finish(surface);
    ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
}

// The title goes in unescaped, so it must hold no markup characters. The web view reports it back,
// which is how the tests tell the chapters apart.
std::string chapter(const std::string& title) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>" + title +
           "</title></head><body><p>" + title + "</p></body></html>";
}

// A book whose manifest lists its chapters in the reverse of the spine's order, in a folder of its own.
std::vector<TestZip::Entry> book(const std::string& secondHref = "Text/two%20b.xhtml") {
    // Each part holds something a reader can trip over. The container names a wrong package inside
    // a comment, the package's elements carry a prefix, one address ends in a fragment, and the
    // other writes a space as %20 while the entry's name has a real one. EPUB wants the mimetype
    // entry first and uncompressed. Chapter One has to stay at index 3, where a test below
    // replaces it.
    return {{"mimetype", "application/epub+zip", TestZip::Entry::Stored},
            {"META-INF/container.xml",
             "<?xml version=\"1.0\"?><container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
             "<!-- <rootfile full-path=\"wrong.opf\"/> --><rootfiles><rootfile full-path=\"OEBPS/content.opf\" "
             "media-type=\"application/oebps-package+xml\"/></rootfiles></container>"},
            {"OEBPS/content.opf",
             "<?xml version=\"1.0\"?><opf:package xmlns:opf=\"http://www.idpf.org/2007/opf\" version=\"2.0\"><opf:manifest>"
             "<opf:item id=\"two\" href=\"" + secondHref + "\" media-type=\"application/xhtml+xml\"/>"
             "<opf:item id=\"one\" href=\"Text/one.xhtml#start\" media-type=\"application/xhtml+xml\"/>"
             "</opf:manifest><opf:spine><opf:itemref idref=\"one\"/><opf:itemref idref=\"two\"/></opf:spine></opf:package>"},
            {"OEBPS/Text/one.xhtml", chapter("Chapter One")},
            {"OEBPS/Text/two b.xhtml", chapter("Chapter Two")}};
}

// A PNG of one colour, as bytes.
std::string solidPng(const fs::path& scratch, double r, double g, double b) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 40);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Cairo writes to a file, which is then read back for use as a zip entry. The scratch file
    // stays on disk, and one test uses it as the picture that must not show.
    cairo_surface_write_to_png(surface, scratch.c_str());
    cairo_surface_destroy(surface);
    std::ifstream in(scratch, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class Presenter : public ui::ViewController, public media::DocumentInteractionControllerDelegate {
public:
    std::shared_ptr<ui::ViewController> viewControllerForPreview(DocumentInteractionController&) override {
        // Works only while a shared_ptr owns the Presenter, as the fixture's does.
        return shared_from_this();
    }
    std::shared_ptr<ui::View> viewForPreview(DocumentInteractionController&) override { return view(); }
    std::optional<ui::Rect> rectForPreview(DocumentInteractionController&) override { return view()->frame(); }
};

class DocumentPreview : public ::testing::Test {
protected:
    core::RunLoop& loop = core::RunLoop::main();
    // Declared before folder, which refers to the path inside it; members are initialised in the
    // order of their declaration.
    TemporaryFolder temporary{"preview-test"};
    const fs::path& folder = temporary.path();
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<Presenter> presenter = std::make_shared<Presenter>();
    std::unique_ptr<ui::TestDriver> driver;

    void SetUp() override {
        FreshProcess::useManualClock();
        window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 480));
        window->setRootViewController(presenter);
        window->makeKeyAndVisible();
        driver = std::make_unique<ui::TestDriver>(window, 1);
    }
    // Lets go in the reverse order of SetUp: first the driver, which works on the window, then the
    // window, then its root controller.
    void TearDown() override {
        driver.reset();
        window.reset();
        presenter.reset();
    }

    // Presents the preview of `path` and hands back its controller, the interaction controller let go.
    std::shared_ptr<DocumentPreviewController> present(const fs::path& path, std::weak_ptr<DocumentInteractionController>* weak = nullptr) {
        // Turning the path into a file URL also encodes characters such as spaces.
        auto controller = DocumentInteractionController::interactionControllerWithURL(core::Url::fileUrl(path.string()).toString());
        controller->setDelegate(presenter);
        // EXPECT and not ASSERT, because gtest allows its fatal assertions only in functions that
        // return void.
        EXPECT_TRUE(controller->presentPreviewAnimated(true));
        EXPECT_FALSE(controller->presentPreviewAnimated(true)) << "one preview at a time";
        EXPECT_EQ(controller->previewSourceView(), presenter->view());
        driver->finishAnimations();
        // From the return on, the test holds only the preview; the local controller pointer ends
        // here. The weak pointer lets a test see whether the controller lives on.
        auto preview = controller->previewController();
        if (weak) *weak = controller;
        return preview;
    }
    void tapDone(const std::shared_ptr<DocumentPreviewController>& preview) {
        // The preview sits in a navigation controller, and that is what the presenter presents. A
        // null here would mean that nothing is on screen to be dismissed.
        auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(presenter->presentedViewController());
        ASSERT_TRUE(navigation);
        EXPECT_EQ(preview->navigationItem()->rightBarButtonItem(), preview->doneItem());
        EXPECT_EQ(preview->doneItem()->title(), "Done");
        preview->doneItem()->sendAction();
        driver->finishAnimations();
        EXPECT_EQ(presenter->presentedViewController(), nullptr);
    }
    void layOut(ui::View& view) {
        // Forces the layout at once, so that a test can read the result of a scroll without
        // waiting for a frame.
        view.setNeedsLayout();
        view.layoutIfNeeded();
    }
};

std::uint32_t centrePixel(const std::shared_ptr<ui::ImageView>& view) {
    // Zero stands for no page or no image. It cannot be mistaken for a page, since the expected
    // colours have 0xFF in their top byte.
    if (!view || !view->image()) return 0;
    const auto& image = view->image();
    return image->pixel(image->pixelWidth() / 2, image->pixelHeight() / 2);
}

TEST_F(DocumentPreview, PdfPagesShowRenderedAsTheyScrollIntoViewAndDoneDismisses) {
    std::vector<PdfPage> pages;
    // Even pages are red and odd ones blue, so a page rendered in its neighbour's place shows.
    for (int i = 0; i < 12; ++i) pages.push_back({200, 300, i % 2 ? 0.0 : 1.0, 0, i % 2 ? 1.0 : 0.0});
    pages.push_back({200, 14000, 0, 1, 0});  // tall enough to meet the pixel bound
    // The last extension is .txt, yet the preview has to take the file for a PDF.
    const fs::path pdf = folder / "Report.PDF.txt";
    writePdf(pdf, pages);

    std::weak_ptr<DocumentInteractionController> controller;
    std::weak_ptr<DocumentPreviewController> weakPreview;
    {
        // The block ends the test's own strong pointer, so the checks after it see only what
        // others still hold.
        auto preview = present(pdf, &controller);
        ASSERT_TRUE(preview);
        weakPreview = preview;
        EXPECT_FALSE(controller.expired()) << "the preview keeps its controller alive";
        EXPECT_EQ(preview->title(), "Report.PDF.txt");
        ASSERT_EQ(preview->kind(), DocumentPreviewController::Kind::Pdf);
        auto view = preview->pagesView();
        ASSERT_TRUE(view);
        layOut(*view);
        EXPECT_EQ(view->pageCount(), 13);
        EXPECT_EQ(centrePixel(view->pageView(0)), 0xFFFF0000u);
        EXPECT_EQ(view->pageView(5), nullptr) << "pages off screen are not rendered";

        for (int i = 0; i < 13; ++i) {
            // Brings the top of page i into view. The layout that follows renders it and drops
            // pages beyond the number kept, which is checked at each step and not only at the end.
            view->setContentOffset({0, view->pageFrame(i).minY()});
            layOut(*view);
            EXPECT_LE(view->renderedPageCount(), media::PdfPagesView::kMaxPagesKept);
            // Colours read as alpha, red, green, blue: the last page is green, odd pages are blue
            // and even ones red.
            EXPECT_EQ(centrePixel(view->pageView(i)), i == 12 ? 0xFF00FF00u : i % 2 ? 0xFF0000FFu : 0xFFFF0000u) << i;
        }
        const auto& tall = view->pageView(12)->image();
        // Widened before multiplying, so that the product of a large page cannot overflow an int.
        EXPECT_LE(std::int64_t(tall->pixelWidth()) * tall->pixelHeight(), media::PdfDocument::kMaxPixelsPerPage);
        EXPECT_EQ(view->pageView(0), nullptr) << "the farthest pages go first";
        tapDone(preview);
    }
    EXPECT_TRUE(weakPreview.expired());
    EXPECT_TRUE(controller.expired());
}

TEST_F(DocumentPreview, EpubShowsItsChaptersInSpineOrderFromAPrivateFolder) {
    const fs::path epub = folder / "novel.epub";
    ASSERT_TRUE(TestZip::write(epub, book()));
    fs::path bookFolder;
    {
        auto preview = present(epub);
        ASSERT_TRUE(preview);
        ASSERT_EQ(preview->kind(), DocumentPreviewController::Kind::Epub);
        ASSERT_EQ(preview->chapterCount(), 2);
        auto web = preview->webView();
        ASSERT_TRUE(web);
        ASSERT_TRUE(loop.runUntil([&] { return !web->isLoading(); }, 20));
        EXPECT_EQ(web->title(), "Chapter One");
        const std::string url = web->request().url;
        ASSERT_TRUE(url.starts_with("file://"));
        // The chapter lies at OEBPS/Text/one.xhtml in the book, so three steps up from the file
        // lead to the folder it was unpacked into.
        bookFolder = fs::path(core::Url::parse(url)->filePath()).parent_path().parent_path().parent_path();
        struct stat info{};
        ASSERT_EQ(::stat(bookFolder.c_str(), &info), 0);
        // The mask leaves the permission bits: the owner may do everything, nobody else anything.
        EXPECT_EQ(info.st_mode & 0777, 0700u);

        auto navigation = preview->navigationController();
        ASSERT_TRUE(navigation);
        EXPECT_FALSE(navigation->isToolbarHidden());
        EXPECT_FALSE(preview->previousItem()->isEnabled());
        ASSERT_TRUE(preview->nextItem()->isEnabled());
        preview->nextItem()->sendAction();
        // Checked before the chapter has loaded, so the buttons follow the index and not the web
        // view.
        EXPECT_FALSE(preview->nextItem()->isEnabled());
        EXPECT_TRUE(preview->previousItem()->isEnabled());
        ASSERT_TRUE(loop.runUntil([&] { return !web->isLoading(); }, 20));
        EXPECT_EQ(web->title(), "Chapter Two");
        // The two chapters have the indices 0 and 1, so 2 is out of range and has to leave the
        // second one showing.
        preview->showChapter(2);
        EXPECT_EQ(preview->chapterIndex(), 1);
        tapDone(preview);
    }
    EXPECT_FALSE(fs::exists(bookFolder)) << "the unpacked book goes with the preview";
}

TEST_F(DocumentPreview, DamagedDocumentsShowAMessage) {
    const fs::path good = folder / "good.pdf";
    writePdf(good, {{200, 300, 1, 0, 0}});
    std::ifstream in(good, std::ios::binary);
    const std::string pdfBytes{std::istreambuf_iterator<char>(in), {}};

    // A case with zip entries is written as an archive, any other as plain bytes.
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<TestZip::Entry> zip;
    };
    // The files fail in different ways: a PDF without pages, one cut after 40 bytes, text behind a
    // PDF name, archives without a container, and a path where nothing exists.
    const std::vector<Case> cases = {
        {"header-only.pdf", "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\n%%EOF\n", {}},
        {"cut.pdf", pdfBytes.substr(0, 40), {}},
        {"Report.pdf.txt", "plain words, no document", {}},
        {"empty.epub", "", {}},
        {"no-container.epub", "", {{"mimetype", "application/epub+zip"}, {"a.xhtml", chapter("A")}}},
        {"escaping.epub", "", book("../../../../etc/passwd")},
        {"hostile-names.epub", "", {{"../evil.xhtml", chapter("E")}}},
        {"missing.pdf", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = folder / c.name;
        if (!c.zip.empty()) ASSERT_TRUE(TestZip::write(path, c.zip));
        else if (std::string(c.name) != "missing.pdf") std::ofstream(path, std::ios::binary) << c.bytes;
        auto preview = present(path);
        ASSERT_TRUE(preview);
        // The escaping book still has its first chapter; the rest show nothing but the message.
        if (std::string(c.name) == "escaping.epub") {
            // The second chapter's address climbs out of the book and is dropped. With one chapter
            // left there is nothing to turn to, so the toolbar and its buttons do not appear.
            EXPECT_EQ(preview->chapterCount(), 1);
            EXPECT_EQ(preview->nextItem(), nullptr);
            EXPECT_TRUE(preview->navigationController()->isToolbarHidden());
        } else {
            EXPECT_EQ(preview->kind(), DocumentPreviewController::Kind::Unreadable);
            ASSERT_TRUE(preview->messageLabel());
            EXPECT_EQ(preview->messageLabel()->text(), DocumentPreviewController::kUnreadableMessage);
        }
        tapDone(preview);
    }
    EXPECT_FALSE(fs::exists(folder.parent_path() / "evil.xhtml"));
}

// A downloaded book whose chapter reaches for files beside it on the disk: by absolute address, by climbing
// out with "..", with the dots percent-encoded, through a style sheet, and through a link put into the
// unpacked book. Only the book's own image may show; everything outside is missing.
TEST_F(DocumentPreview, AChapterReadsNothingOutsideItsOwnBook) {
    const fs::path outside = folder / "outside";
    fs::create_directories(outside);
    // Everything outside the book is red and its own image green, so counting two colours decides
    // the test. The style sheet would turn the whole page red.
    const std::string red = solidPng(outside / "secret.png", 1, 0, 0);
    std::ofstream(outside / "secret.css") << "body { background-color: #ff0000 }";
    std::ofstream(outside / "secret.xhtml") << chapter("Secret");
    const std::string secret = (outside / "secret.png").string();
    // More steps up than the book is deep do no harm, because ".." at the root stays there. The
    // secret's path brings its own leading slash; the encoded form below already ends in one, so
    // there substr(1) takes the path's away.
    const std::string climb = "../../../../../../../../../../../../../../../..";
    std::string encodedClimb;
    for (int i = 0; i < 16; ++i) encodedClimb += "%2e%2e/";

    const std::vector<std::string> images = {
        "../Images/inside.png",  // the book's own: shows
        core::Url::fileUrl(secret).toString(),
        climb + secret,
        encodedClimb + secret.substr(1),
        "..%2f..%2f..%2f..%2f..%2f..%2f..%2f..%2f..%2f..%2f..%2f..%2f..%2f..%2f" + secret.substr(1),
        "../Images/link.png",  // a link to the secret, made once the book is unpacked
    };
    std::string body = "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Hostile</title><link rel=\"stylesheet\" href=\"" +
                       core::Url::fileUrl((outside / "secret.css").string()).toString() + "\"/></head><body>";
    body += "<p>";
    for (const std::string& src : images) body += "<img width=\"40\" height=\"40\" src=\"" + src + "\"/>";
    body += "</p></body></html>";
    auto entries = book();
    entries[3] = {"OEBPS/Text/one.xhtml", body};
    entries.push_back({"OEBPS/Images/inside.png", solidPng(folder / "green.png", 0, 1, 0)});
    const fs::path epub = folder / "hostile.epub";
    ASSERT_TRUE(TestZip::write(epub, entries));

    auto preview = present(epub);
    ASSERT_TRUE(preview);
    auto web = preview->webView();
    ASSERT_TRUE(web);
    // The page counts as loaded before its images and style sheet are in, so both have to be
    // waited for; otherwise a late red image would be missed.
    const auto settle = [&] { return loop.runUntil([&] { return !web->isLoading() && !web->isLoadingResources(); }, 20); };
    ASSERT_TRUE(settle());
    ASSERT_EQ(web->title(), "Hostile");
    const fs::path chapterPath = core::Url::parse(web->request().url)->filePath();
    // The Images folder exists only once the book is unpacked, so the link is made now and the
    // chapter is loaded a second time to meet it.
    fs::create_symlink(secret, chapterPath.parent_path().parent_path() / "Images" / "link.png");
    preview->showChapter(0);
    ASSERT_TRUE(settle());
    ASSERT_EQ(web->title(), "Hostile");

    driver->display().render();
    const auto& frame = driver->display().frame();
    int greenPixels = 0, redPixels = 0;
    for (int y = 0; y < frame.pixelHeight(); ++y)
        for (int x = 0; x < frame.pixelWidth(); ++x) {
            // Drops the alpha and compares exactly, so blended edge pixels count for neither
            // colour while a single pure red one fails the test.
            const std::uint32_t rgb = frame.pixel(x, y) & 0xffffff;
            greenPixels += rgb == 0x00ff00;
            redPixels += rgb == 0xff0000;
        }
    EXPECT_GT(greenPixels, 0) << "the book's own image shows";
    EXPECT_EQ(redPixels, 0) << "a file outside the book showed";

    // Nor does a chapter's link lead out of the book.
    web->loadRequest({core::Url::fileUrl((outside / "secret.xhtml").string()).toString()});
    ASSERT_TRUE(settle());
    EXPECT_EQ(web->title(), "Hostile");
    tapDone(preview);
}

}  // namespace
