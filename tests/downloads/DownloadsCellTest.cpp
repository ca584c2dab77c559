/*
 * Checks what the downloads table puts in its cells, without a server or the downloads screen.
 * Static helpers turn a file name, size or index path into an image name, text or reuse
 * identifier, and others write an entry or a transfer into a cell. Because a cell is reused,
 * `clear` comes before each `showEntry` or `showTransfer`. Frames are set in a deferred layout
 * pass, so the tests flush pending layouts before reading them.
 */
#include "downloads/DownloadsCell.h"
#include "downloads/HVColoredProgressView.h"
#include "downloads/QXTableViewCell.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/support/FreshProcess.h"

#include <gtest/gtest.h>

#include <algorithm>

using ui::Rect;
using ui::TableViewCell;

namespace {

class DownloadsCellTest : public ::testing::Test {
protected:
    void TearDown() override { ui::View::flushPendingLayouts(); }
    std::shared_ptr<QXTableViewCell> cell = QXTableViewCell::create(TableViewCell::Style::Subtitle, "Cell");
};

// Left null: the row shown here needs a progress view but no request.
std::shared_ptr<net::HttpRequest> noRequest;

}  // namespace

TEST_F(DownloadsCellTest, ImageAndDetailTextOfAFile) {
    struct Case {
        const char* name;
        const char* image;
    };
    // The last extension is lowercased, each 3gp in it becomes mp4, and .png is added: 3GP gives
    // mp4.png and 3gp3gp gives mp4mp4.png. With no extension, a trailing dot or a leading dot
    // alone, just .png is left.
    const Case cases[] = {
        {"clip.3GP", "mp4.png"}, {"a.mov", "mov.png"},      {"README", ".png"},  {".hidden", ".png"},
        {"x.3gp3gp", "mp4mp4.png"}, {"Song.MP3", "mp3.png"}, {"odd.", ".png"},   {"a.b.ZIP", "zip.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DownloadsCell::imageNameForFile(c.name), c.image);
    }
    EXPECT_EQ(DownloadsCell::detailTextForSize(1572864), "1.50 Mb");
    EXPECT_EQ(DownloadsCell::detailTextForSize(0), "0.00 Mb");
    // 5242880000 / 1048576 is 5000: larger sizes stay in Mb, and the value is too big for 32 bits.
    EXPECT_EQ(DownloadsCell::detailTextForSize(5242880000ULL), "5000.00 Mb");

    DownloadsCell::clear(*cell);
    DownloadsCell::showEntry(*cell, {"clip.3GP", false, 1572864});
    EXPECT_EQ(cell->textLabel()->text(), "clip.3GP");
    EXPECT_EQ(cell->textLabel()->font(), ui::Font::systemFont(13.5f));
    EXPECT_EQ(cell->detailTextLabel()->text(), "1.50 Mb");
    EXPECT_EQ(cell->imageView()->image(), ui::Image::named("mp4.png"));
    // The comparison above would also hold if both images were null.
    EXPECT_TRUE(cell->imageView()->image());
    EXPECT_EQ(cell->accessoryType(), TableViewCell::AccessoryType::DetailDisclosureButton);
    EXPECT_EQ(cell->selectionStyle(), TableViewCell::SelectionStyle::Blue);

    // The same cell reused for a file whose image the resources lack, then for a folder.
    DownloadsCell::clear(*cell);
    DownloadsCell::showEntry(*cell, {"README", false, 0});
    EXPECT_EQ(cell->imageView()->image(), nullptr);
    DownloadsCell::clear(*cell);
    // A folder has no size, which gives an empty text; a size of 0 would give 0.00 Mb.
    DownloadsCell::showEntry(*cell, {"..", true, std::nullopt});
    EXPECT_EQ(cell->imageView()->image(), ui::Image::named("folder.png"));
    EXPECT_EQ(cell->detailTextLabel()->text(), "");
}

TEST_F(DownloadsCellTest, ReuseIdentifiers) {
    // Rows of section 1 share one identifier; a row of section 0 gets its own from section and
    // row, so it does not share cells with other rows.
    EXPECT_EQ(DownloadsCell::reuseIdentifier({1, 0}), "Cell");
    EXPECT_EQ(DownloadsCell::reuseIdentifier({1, 7}), "Cell");
    EXPECT_EQ(DownloadsCell::reuseIdentifier({0, 2}), "Cell0-2");
}

TEST_F(DownloadsCellTest, ATransferRowLaysOutItsViewsAndClearingTakesThemAway) {
    auto progress = HVColoredProgressView::create(Rect());
    progress->setName("a.mp4");
    progress->setPl("Download Starting");
    DownloadsCell::clear(*cell);
    EXPECT_FALSE(cell->titleLabel() || cell->progressLabel() || cell->myProgressView()) << "its own views cleared";
    DownloadsCell::showTransfer(*cell, {noRequest, progress});
    EXPECT_TRUE(cell->isDownload());
    EXPECT_EQ(cell->titleLabel(), progress->nameLabel());
    EXPECT_EQ(cell->progressLabel(), progress->pLab());
    EXPECT_EQ(cell->myProgressView(), progress);

    cell->setFrame(Rect(0, 0, 320, 44));
    ui::View::flushPendingLayouts();
    const auto& content = cell->contentView();
    EXPECT_EQ(std::count(cell->subviews().begin(), cell->subviews().end(), content), 1) << "one content view";
    // Positions follow the content view's bounds. Downwards the three views fit the height of 44
    // without overlap: name 0.5 to 15.5, bar 17 to 27, text 30.7 to 41.7.
    const float x = content->bounds().x() + 10;
    EXPECT_EQ(progress->nameLabel()->frame(), Rect(x, 0.5f, 300, 15));
    EXPECT_EQ(progress->frame(), Rect(x, 17, 300, 10));
    EXPECT_EQ(progress->pLab()->frame(), Rect(x, 30.7f, 300, 11));
    // Added once, bar first, after the cell's own untagged views (its own bar went with the clearing).
    std::vector<int> tags;
    for (const auto& view : content->subviews()) tags.push_back(view->tag());
    ASSERT_GE(tags.size(), 3u);
    EXPECT_EQ(std::vector<int>(tags.end() - 3, tags.end()), (std::vector<int>{33, 11, 22}));
    EXPECT_EQ(std::count(tags.begin(), tags.end(), 33), 1);
    // A second pass must not add the views again.
    cell->setNeedsLayout();
    ui::View::flushPendingLayouts();
    EXPECT_EQ(content->subviews().size(), tags.size());

    // Editing leaves the frames alone.
    cell->setEditing(true);
    // An empty frame acts as a marker: a layout pass outside editing would have replaced it.
    progress->setFrame(Rect());
    cell->setNeedsLayout();
    ui::View::flushPendingLayouts();
    EXPECT_EQ(progress->frame(), Rect());
    cell->setEditing(false);

    DownloadsCell::clear(*cell);
    for (int tag : {11, 22, 33}) EXPECT_FALSE(content->viewWithTag(tag)) << tag;
    EXPECT_FALSE(progress->superview());
}

TEST_F(DownloadsCellTest, ProgressTextFollowsTheSizeCalls) {
    auto progress = HVColoredProgressView::create(Rect());
    EXPECT_EQ(progress->tag(), 33);
    EXPECT_EQ(progress->nameLabel()->tag(), 11);
    EXPECT_EQ(progress->pLab()->tag(), 22);
    EXPECT_EQ(progress->nameLabel()->font(), ui::Font::boldSystemFont(14));
    EXPECT_EQ(progress->pLab()->font(), ui::Font::systemFont(12));

    auto request = net::HttpRequest::create("http://127.0.0.1/never-started");
    // The first number in the text is the fraction times the size: 0.5 * 0 here, and 0.25 * 40 =
    // 10.00 further down.
    progress->setProgress(0.5f);
    EXPECT_EQ(progress->pLab()->text(), "0.00 MB of 0.00MB (50.00%)") << "no size yet reads as 0";
    progress->incrementDownloadSizeBy(*request, 40 * 1048576LL);
    progress->setProgress(0.25f);
    EXPECT_EQ(progress->pLab()->text(), "10.00 MB of 40.00MB (25.00%)");
    EXPECT_FLOAT_EQ(progress->progress(), 0.25f);

    // A server that ignores the range: the bytes held are taken off again.
    progress->incrementDownloadSizeBy(*request, 8 * 1048576LL);
    // Size calls add up, so a negative amount corrects the total: 40 + 8 - 8 leaves 40.
    progress->incrementDownloadSizeBy(*request, -8 * 1048576LL);
    progress->setProgress(1);
    EXPECT_EQ(progress->pLab()->text(), "40.00 MB of 40.00MB (100.00%)");
    progress->setName("Download Failed Click to Retry");
    EXPECT_EQ(progress->nameLabel()->text(), "Download Failed Click to Retry");
}
