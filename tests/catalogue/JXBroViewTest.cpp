/*
 * Checks the video tile on its own and then inside a grid. The first tests compare the tile's
 * layout with the separate rule that predicts its height, and see how filling and reuse treat odd
 * or missing item values. The later ones run a small feed through the grid, tap the thumbnail,
 * caption and star, and check the favourites store. The two halves meet in the item dictionaries
 * made by item(): the tile reads them, the feed takes its heights from them, and the store keeps
 * them whole under the text of their "VID".
 */
#include "GridFixture.h"

#include "catalogue/JXBroView.h"
#include "catalogue/JXCollectionViewGeometry.h"
#include "catalogue/VQFavorites.h"
#include "platform/core/SharedInstance.h"
#include "platform/kit/ImageLoader.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/support/ExpectedFile.h"

#include <filesystem>

using ui::Rect;

namespace {

// No server has to listen here: VideoTile puts an image for this address into the loader's cache.
const char* const kThumbnail = "http://127.0.0.1:8080/thumbs/7.jpg";
const char* const kTitle = "Sunset over the harbour: how to fold a paper crane in under two minutes";

// A null title leaves the key out altogether; a test that wants the key present with a null value
// sets it afterwards.
core::Value item(core::Value vid, core::Value title = kTitle) {
    core::Dictionary d{{"VID", std::move(vid)},
                       {"img", kThumbnail},
                       {"viewnumber", 1234},
                       {"duration", "3:20"}};
    if (!title.isNull()) d.set("title", std::move(title));
    return core::Value(std::move(d));
}

// The caption's height as both the layout and the height rule measure it at a width.
float titleHeight(float width) {
    // The height is unbounded so that the text wraps to as many lines as it needs. Callers pass
    // the tile's width less 8, which leaves 4 points on either side.
    return ui::Font::named("HelveticaNeue", 10).measure(kTitle, {width, ui::Font::unbounded}, ui::LineBreakMode::WordWrap).height;
}

// Gives the tile the height the rule predicts, as a grid would, and then lays it out, so any
// difference between rule and layout shows in the frames.
std::shared_ptr<JXBroView> laidOutTile(float width, const core::Value& object) {
    auto tile = JXBroView::create();
    tile->setReuseIdentifier("MyCell");
    tile->fillViewWithObject(object);
    tile->setFrame({0, 0, width, JXBroView::heightForViewWithObject(object, width)});
    tile->layoutIfNeeded();
    return tile;
}

}  // namespace

// The items' thumbnail is in the loader's memory cache, so that no test waits for or fetches one.
class VideoTile : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        kit::ImageLoader::shared().cache().storeImage(kThumbnail, ui::Image::named("favorites.png"));
    }
    void TearDown() override {
        GridTest::TearDown();
        // The loader is shared by the whole process, so its cache would otherwise carry over into
        // the next case.
        kit::ImageLoader::shared().cache().clear();  // what the case stored goes with it
    }
};

TEST_F(VideoTile, LayoutAndHeightRuleAtPhoneTabletAndSinglePrecisionWidths) {
    struct Case {
        float width;
        float thumbnail;  // H in the layout at the tile's width
        float ruleThumbnail;  // H' of the height rule at the same column width
        float past;  // how far the rule's height reaches below the star
    };
    // At 148 the rule gives 122 + t + 42 = 164 + t and the star ends at 129 + t + 10 + 25 = 164 +
    // t, so `past` is 0. At 72 it is 98 + t against 97 + t, hence 1; at 80 it is 104 + t against
    // 105 + t, hence -1.
    const Case cases[] = {{148, 129, 122, 0}, {182, 159, 152, 0}, {72, 62, 56, 1}, {80, 70, 62, -1}};
    for (const auto& c : cases) {
        for (bool titled : {true, false}) {
            SCOPED_TRACE(std::to_string(int(c.width)) + (titled ? " titled" : " untitled"));
            auto object = item("1234", titled ? core::Value(kTitle) : core::Value());
            float t = titled ? titleHeight(c.width - 8) : 0;
            EXPECT_EQ(JXBroView::heightForViewWithObject(object, c.width), c.ruleThumbnail + t + 42);

            auto tile = laidOutTile(c.width, object);
            EXPECT_EQ(tile->imageView()->frame(), Rect(0, 0, c.width, c.thumbnail));
            EXPECT_EQ(tile->captionLabel()->frame().origin, (ui::Point{4, c.thumbnail}));
            // The caption keeps 8 points of height beyond its text, so an untitled tile still has
            // a strip 8 points high.
            EXPECT_EQ(height(*tile->captionLabel()), t + 8);
            if (!titled) {
                EXPECT_EQ(width(*tile->captionLabel()), 0);
            }
            // The top shared by the separator and the star, 2 points below the end of the caption.
            float s = c.thumbnail + t + 10;
            // The cover lies over the last 4 points of the thumbnail instead of below it.
            EXPECT_EQ(tile->coverView()->frame(), Rect(0, c.thumbnail - 4, c.width, 4));
            EXPECT_EQ(tile->seperator()->frame(), Rect(0, s, c.width, 1));
            EXPECT_EQ(tile->favImage()->frame(), Rect(0, s, 25, 25));
            EXPECT_EQ(tile->viewsLabel()->frame(), Rect(28, s + 7.5f, (c.width - 30) / 2, 12));
            // At a width of 148 this frame starts at 117 and is 118 wide, so it ends at 235, well
            // outside the tile.
            EXPECT_EQ(tile->durationLabel()->frame(), Rect((c.width - 30) / 2 + 58, s + 7.5f, c.width - 30, 12));
            // The star ends where the card does, but for a point at the single-precision widths.
            EXPECT_EQ(bottom(*tile->favImage()) + c.past, JXBroView::heightForViewWithObject(object, c.width));
        }
    }
}

TEST_F(VideoTile, ViewTreeOfAPhoneTile) {
    auto tile = laidOutTile(148, item("1234"));
    EXPECT_TRUE(ExpectedFile(std::filesystem::path(TOVIX_TEST_FIXTURES) / "JXBroView-148.txt").matches(tile->dumpTree()));
    // Right of 148: the duration's frame runs over the gap between the columns, unclipped.
    EXPECT_GT(right(*tile->durationLabel()), 148);
    EXPECT_FALSE(tile->clipsToBounds());
    const ui::Layer& card = tile->layer();
    EXPECT_EQ(card.cornerRadius(), 3);
    EXPECT_EQ(card.shadowOffset(), (ui::Size{-2, 1}));
    EXPECT_EQ(card.shadowRadius(), 3);
    EXPECT_EQ(card.shadowOpacity(), 0.5f);
    EXPECT_EQ(card.backgroundColor(), ui::Color::whiteColor());
    // The card itself does not clip, so the thumbnail needs the same radius and its own clipping
    // to follow the rounded corners.
    EXPECT_EQ(tile->imageView()->layer().cornerRadius(), 3);
    EXPECT_TRUE(tile->imageView()->clipsToBounds());
    // Exclusive touch belongs to the star alone, not to the tile around it.
    EXPECT_TRUE(tile->favImage()->isExclusiveTouch());
    EXPECT_FALSE(tile->isExclusiveTouch());
    EXPECT_EQ(tile->favImage()->imageForState(ui::ControlState::Normal), ui::Image::named("favorites.png"));
    EXPECT_EQ(tile->favImage()->imageForState(ui::ControlState::Selected), ui::Image::named("favorites-selected.png"));
    EXPECT_TRUE(tile->seperator()->backgroundColor().isPattern());
}

TEST_F(VideoTile, FillingShowsTheItemAndOddValuesNeverBreakIt) {
    struct Case {
        const char* name;
        core::Value vid, title;
        int tag;
        std::string caption;
    };
    // The star's tag is the whole number read from the id: "0042" gives 42, 12.9 is cut to 12, and
    // text without digits or a dictionary gives 0. A numeric title is shown as text, while a null
    // or a list leaves the caption empty.
    const Case cases[] = {
        {"text id", "1234", kTitle, 1234, kTitle},
        {"leading zeros", "0042", kTitle, 42, kTitle},
        {"number id", 77, kTitle, 77, kTitle},
        {"real id", 12.9, kTitle, 12, kTitle},
        {"id without digits", "abc", kTitle, 0, kTitle},
        {"object id", core::Dictionary{{"id", 5}}, kTitle, 0, kTitle},
        {"numeric title", "1", 1984, 1, "1984"},
        {"null title", "1", nullptr, 1, ""},
        {"list title", "1", core::Array{"a"}, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::Value object = item(c.vid, c.title);
        // item() drops a null title, so the key is put back here to test a null value and not a
        // missing key.
        if (c.title.isNull()) object.editDictionary().set("title", nullptr);
        auto tile = laidOutTile(148, object);
        EXPECT_EQ(tile->favImage()->tag(), c.tag);
        EXPECT_EQ(tile->captionLabel()->text(), c.caption);
        EXPECT_EQ(tile->viewsLabel()->text(), "1234");
        EXPECT_EQ(tile->durationLabel()->text(), "3:20");
        EXPECT_EQ(tile->object(), object);
        // Layout and height rule agree on the caption, whatever it is.
        EXPECT_EQ(bottom(*tile->favImage()), JXBroView::heightForViewWithObject(object, 148));
    }

    // An item with nothing the tile reads.
    auto tile = laidOutTile(148, core::Dictionary{{"img", nullptr}, {"viewnumber", true}});
    EXPECT_FALSE(tile->imageView()->image());
    EXPECT_EQ(tile->captionLabel()->frame().size, (ui::Size{0, 8}));
    EXPECT_EQ(tile->viewsLabel()->text(), "1");
    EXPECT_EQ(tile->durationLabel()->text(), "");
    EXPECT_EQ(tile->favImage()->tag(), 0);
    // Even a null object has a height: the rule's thumbnail of 122 at this width plus the fixed
    // 42, with nothing for a caption.
    EXPECT_EQ(JXBroView::heightForViewWithObject(core::Value(), 148), 122 + 42);
}

TEST_F(VideoTile, ReuseEmptiesTheThumbnailAndCaptionOnly) {
    // A thumbnail in the loader's memory cache shows at once.
    auto thumbnail = ui::Image::named("favorites.png");
    core::Value cached = item("1234");
    // An address of its own, so the image found can only be the one stored on the next line.
    cached.editDictionary().set("img", "http://127.0.0.1:8080/thumbs/cached-reuse.jpg");
    kit::ImageLoader::shared().cache().storeImage(cached["img"].text(), thumbnail);
    auto tile = laidOutTile(148, cached);
    auto image = tile->imageView();
    EXPECT_EQ(image->image(), thumbnail);

    // Selected by hand to show that prepareForReuse() does not reset the star.
    tile->favImage()->setSelected(true);
    tile->prepareForReuse();
    EXPECT_FALSE(image->image());
    EXPECT_EQ(tile->captionLabel()->text(), "");
    EXPECT_TRUE(tile->object().isNull());
    // The view count, duration, tag and star keep their old values until the tile is filled again.
    // Whoever reuses a tile must therefore set the star too, because filling takes no favourite
    // state from the item.
    EXPECT_EQ(tile->viewsLabel()->text(), "1234");
    EXPECT_EQ(tile->durationLabel()->text(), "3:20");
    EXPECT_EQ(tile->favImage()->tag(), 1234);
    EXPECT_TRUE(tile->favImage()->isSelected());

    // Filled again: empty until the new item's image arrives, and no placeholder meanwhile.
    image->setImage(thumbnail);
    core::Value next = item("5");
    next.editDictionary().set("img", "not an address");
    tile->fillViewWithObject(next);
    EXPECT_FALSE(image->image());
    tile->fillViewWithObject(cached);
    EXPECT_EQ(image->image(), thumbnail);
}

namespace {

// The feed screen's side of the grid with video tiles: a reused tile re-armed, the star set from the store
// by "%@" of the item's "VID" after every fill.
class VideoFeed : public JXCollectionViewDataSource, public JXCollectionViewDelegate {
public:
    std::vector<core::Value> items;
    std::vector<long> selected;
    // Not owned. It must be set before the grid asks for heights, because heightForViewAtIndex()
    // reads the column width through it.
    JXCollectionView* grid = nullptr;

    long numberOfViewsInCollectionView(JXCollectionView&) override { return long(items.size()); }
    std::shared_ptr<JXCollectionViewCell> viewAtIndex(JXCollectionView& g, long index) override {
        const core::Value& object = items[std::size_t(index)];
        // The cast holds because this feed gives the identifier "MyCell" to nothing but JXBroView
        // tiles.
        auto tile = std::static_pointer_cast<JXBroView>(g.dequeueReusableViewWithIdentifier("MyCell"));
        if (!tile) {
            tile = JXBroView::create();
            tile->setReuseIdentifier("MyCell");
        }
        // Uses the id's text and not the star's tag, which would be the same for "42" and "0042".
        bool starred = VQFavorites::sharedInstance()->isInFavorites(object["VID"].description());
        tile->fillViewWithObject(object);
        // Set both ways on each fill: a reused tile still has the star of the item it showed
        // before.
        tile->favImage()->setSelected(starred);
        auto& recognizers = tile->gestureRecognizers();
        if (!recognizers.empty() && !recognizers.front()->delegate())
            recognizers.front()->setDelegate(std::static_pointer_cast<JXCollectionView>(g.shared_from_this()));
        return tile;
    }
    float heightForViewAtIndex(long index) override {
        return JXBroView::heightForViewWithObject(items[std::size_t(index)], grid->colWidth());
    }
    void didSelectView(JXCollectionView&, JXCollectionViewCell&, long index) override { selected.push_back(index); }
};

class VideoGrid : public VideoTile {
protected:
    std::shared_ptr<VideoFeed> feed = std::make_shared<VideoFeed>();
    // makeGrid() connects the FakeSource, so the feed has to replace it as data source and
    // delegate. Items and grid pointer go in before reloadData(), which may ask for counts, tiles
    // and heights.
    void showFeed(std::vector<core::Value> items) {
        makeGrid();
        feed->items = std::move(items);
        feed->grid = grid.get();
        grid->setCollectionViewDataSource(feed);
        grid->setCollectionViewDelegate(feed);
        grid->reloadData();
        window->layoutIfNeeded();
    }
    // Works for indices on screen only, since others have no entry among the visible tiles.
    JXBroView& tile(long index) { return static_cast<JXBroView&>(*grid->visibleViews().at(index)); }
    // A point of the tile at `index`, in the window.
    ui::Point at(long index, ui::Point inTile) {
        return tile(index).convertPointTo(inTile, nullptr);
    }
};

}  // namespace

TEST_F(VideoGrid, TheImageSelectsTheStarTogglesTheFavouriteAndTheCaptionDoesNothing) {
    showFeed({item("1234"), item("77")});
    auto& star = *tile(1).favImage();
    // 12 points in from the star's left and top, close to the middle of its 25 by 25 frame.
    ui::Point starPoint = at(1, {12, top(star) + 12});

    // 60 points down is inside the thumbnail, whose height at phone width is 129.
    tap(at(1, {70, 60}));
    EXPECT_EQ(feed->selected, std::vector<long>{1});

    feed->selected.clear();
    // 4 points below the top of the caption. The selection list is checked after this tap and the
    // star's together, so neither may select the video.
    tap(at(1, {70, top(*tile(1).captionLabel()) + 4}));
    tap(starPoint);
    EXPECT_EQ(feed->selected, std::vector<long>{});
    EXPECT_TRUE(VQFavorites::sharedInstance()->isInFavorites("77"));
    EXPECT_TRUE(star.isSelected());
    EXPECT_EQ(star.currentImage(), ui::Image::named("favorites-selected.png"));
    // The store holds the complete item under its id, not just a mark that it is starred.
    EXPECT_EQ(VQFavorites::sharedInstance()->favorites()["77"], item("77"));

    advance(1);  // a second tap, not a double one
    tap(starPoint);
    EXPECT_FALSE(VQFavorites::sharedInstance()->isInFavorites("77"));
    EXPECT_FALSE(star.isSelected());
    EXPECT_EQ(star.currentImage(), ui::Image::named("favorites.png"));
    // The neighbouring item is never touched, so a toggle that reached the wrong tile would show
    // here.
    EXPECT_FALSE(VQFavorites::sharedInstance()->isInFavorites("1234"));
}

TEST_F(VideoGrid, AStarredVideoShowsStarredWhenFilledAgain) {
    // The last two ids do not survive as a tag: "0042" would become 42 and "tvx-intro" 0. The
    // store's key must be the text exactly as the item has it.
    for (const char* vid : {"1234", "0042", "tvx-intro"}) {
        SCOPED_TRACE(vid);
        // A fresh store for each id, as keys() is expected to hold that id alone.
        core::SharedInstance<VQFavorites>::resetForTesting();
        showFeed({item(vid)});
        auto& star = *tile(0).favImage();
        tap(at(0, {12, top(star) + 12}));
        EXPECT_TRUE(star.isSelected());
        EXPECT_EQ(VQFavorites::sharedInstance()->favorites().keys(), std::vector<std::string>{vid});
        // Filling again has to bring the star back from the store, whichever tile the grid uses.
        grid->reloadData();
        EXPECT_TRUE(tile(0).favImage()->isSelected());
        // The window lasts through the loop, so the old grid must leave it before the next
        // showFeed() adds another in the same place.
        grid->removeFromSuperview();
    }
}
