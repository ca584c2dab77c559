/*
 * Shows a fetched category list as table rows and turns a tapped row or a typed search into a
 * pushed feed screen. Loading the view starts the request and builds the search bar; the answer
 * comes back in a callback, is sorted into categoreis_, and the table is reloaded from it. A row
 * tap and a search both build an address and end in pushFeed. The scroll callbacks share two kept
 * offsets, from which CatalogueBars decides whether the bars hide or show.
 */
#include "catalogue/VQExploreViewController.h"

#include "shell/BarShadowStrip.h"
#include "shell/CatalogueAddresses.h"
#include "shell/ScreenTitle.h"
#include "catalogue/CatalogueBars.h"
#include "catalogue/VQCatViewController.h"
#include "platform/core/Device.h"
#include "platform/kit/ImageLoader.h"
#include "platform/net/JsonRequestOperation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include <glib.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr const char* kTitle = "Explore";

// The interface file of the feed screens pushed from here.
std::string feedInterfaceFile() {
    // Phone is the one idiom tested for, so any other idiom gets the iPad file.
    return core::Device::current().userInterfaceIdiom() == core::Device::Idiom::Phone ? "JXViewController_iPhone"
                                                                                      : "JXViewController_iPad";
}

// The text a title sorts by: case folded, compared by code points (bytes of UTF-8 keep that order).
std::optional<std::string> sortKey(const core::Value& item) {
    // An item that is no dictionary, or has no text title, gets no key, which is different from an
    // empty key: an empty title still sorts among the titled rows, before the rest.
    if (!item.isDictionary()) return std::nullopt;
    const core::Value& title = item["title"];
    if (!title.isText()) return std::nullopt;
    const std::string& text = title.text();
    // Decoded JSON text is valid UTF-8, which GLib's folding needs.
    gchar* folded = g_utf8_casefold(text.data(), gssize(text.size()));
    // The folded text is a separate GLib allocation, so it is copied into key before g_free
    // releases it. "Music" and "MUSIC" both give the key "music".
    std::string key = folded ? folded : text;
    g_free(folded);
    return key;
}

}  // namespace

VQExploreViewController::VQExploreViewController(ui::TableViewStyle style) : ui::TableViewController(style) {
    setTitle(kTitle);
}

VQExploreViewController::~VQExploreViewController() {
    // Other holders may keep the search bar alive after the screen, so it is detached here. The
    // pointer is null if the view never loaded.
    if (searchBar_) searchBar_->setDelegate({});
}

template <class T>
std::weak_ptr<T> VQExploreViewController::weakSelf() {
    // Casts down to this class first, then to the interface asked for. While no shared_ptr owns
    // the screen, as in its constructor or destructor, lock() gives null and the result is an
    // empty weak pointer, so call this from viewDidLoad or later.
    auto self = std::static_pointer_cast<VQExploreViewController>(weak_from_this().lock());
    return std::static_pointer_cast<T>(self);
}

ui::InterfaceOrientationMask VQExploreViewController::supportedInterfaceOrientations() const {
    return ui::OrientationMask::Portrait | ui::OrientationMask::PortraitUpsideDown;
}

void VQExploreViewController::viewDidAppear(bool animated) { ui::TableViewController::viewDidAppear(animated); }

void VQExploreViewController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    requestCategories();

    ScreenTitle::decorate(*this, kTitle);
    setupSearchBar();
}

void VQExploreViewController::requestCategories() {
    // The callback holds the screen weakly: a pending request does not keep it alive, and an
    // answer that arrives after it is gone is dropped.
    std::weak_ptr<VQExploreViewController> weak = weakSelf<VQExploreViewController>();
    // No failure callback: a failed request leaves the table as it is, until the view loads again.
    net::JsonRequestOperation::create(
        net::UrlRequest{.url = CatalogueAddresses::current().categoryList()},
        [weak](const net::UrlRequest&, const net::UrlResponse&, const core::Value& json) {
            auto self = weak.lock();
            if (!self) return;
            // The rows are stored even when the view is not loaded; just the reload needs the
            // table. An answer of the wrong shape gives an empty array, which replaces the earlier
            // rows.
            self->setCategoreis(categoriesFromAnswer(json));
            if (self->isViewLoaded()) self->tableView()->reloadData();
        })
        ->start();
}

core::Array VQExploreViewController::categoriesFromAnswer(const core::Value& answer) {
    if (!answer.isDictionary()) return {};
    const core::Value& data = answer["data"];
    if (!data.isDictionary()) return {};
    const core::Value& content = data["content"];
    if (!content.isArray()) return {};

    struct Row {
        std::optional<std::string> key;
        const core::Value* item;
    };
    // Keys are folded once per item rather than in every comparison. The rows point into the
    // answer, which must stay unchanged until the sorted copies are made below.
    std::vector<Row> rows;
    rows.reserve(content.array().size());
    for (const core::Value& item : content.array()) rows.push_back({sortKey(item), &item});
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        // With a key missing, a goes first only if it has one and b has none. Two rows without
        // keys are therefore equal both ways, which the sort requires of its comparison and which
        // keeps them in their order. Keys "pop", none, "art" come out as "art", "pop", none.
        if (!a.key || !b.key) return a.key.has_value() && !b.key.has_value();
        return *a.key < *b.key;
    });
    core::Array sorted;
    sorted.reserve(rows.size());
    for (const Row& row : rows) sorted.push_back(*row.item);
    return sorted;
}

void VQExploreViewController::setupSearchBar() {
    searchBar_ = ui::SearchBar::create(ui::Rect(0, 0, 320, 44));
    searchBar_->setTintColor(ui::Color::patternImageNamed("BackgroundPattern.png"));
    searchBar_->setAutocorrectionType(ui::SearchBar::AutocorrectionType::No);
    searchBar_->setDelegate(weakSelf<ui::SearchBarDelegate>());
    tableView()->setTableHeaderView(searchBar_);

    const auto navigation = navigationController();
    // The shadow strip takes the navigation bar's width, not the 320 of the search bar's initial
    // frame; without a navigation controller the width passed is 0.
    const float barWidth = navigation ? navigation->navigationBar()->frame().width() : 0;
    const auto& background = searchBar_->backgroundView();
    background->setImage(ui::Image::named("navbar_background.png"));
    BarShadowStrip::addOnce(*background, barWidth);
}

// --- the table

int VQExploreViewController::numberOfSectionsInTableView(ui::TableView&) { return 1; }

int VQExploreViewController::numberOfRowsInSection(ui::TableView&, int) { return int(categoreis_.size()); }

std::shared_ptr<ui::TableViewCell> VQExploreViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                   ui::IndexPath indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = ui::TableViewCell::create(ui::TableViewCell::Style::Default, kCellIdentifier);
        cell->textLabel()->setFont(ui::Font::named("HelveticaNeue-Bold", 16));
        cell->setAccessoryType(ui::TableViewCell::AccessoryType::DisclosureIndicator);
    }
    // Guards the array access below: with 3 categories, rows 0 to 2 pass, and any other row gets a
    // cell without categoreis_ being read.
    if (indexPath.row < 0 || indexPath.row >= int(categoreis_.size())) return cell;
    const core::Value& item = categoreis_[std::size_t(indexPath.row)];
    // A reused cell shows nothing of the row it showed before.
    kit::ImageLoader::shared().cancelImageLoad(cell->imageView());
    // Cleared after the load is cancelled, since an image still on its way for the earlier row
    // could otherwise land in this one.
    cell->imageView()->setImage(nullptr);
    cell->textLabel()->setText({});
    if (!item.isDictionary()) return cell;
    // The placeholder is handed over together with the load, so a row without a text "img" shows
    // no picture at all.
    if (const core::Value& img = item["img"]; img.isText())
        kit::ImageLoader::shared().setImage(cell->imageView(), img.text(), ui::Image::named(kPlaceholderImage));
    if (const core::Value& title = item["title"]; title.isText()) cell->textLabel()->setText(title.text());
    return cell;
}

void VQExploreViewController::didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) {
    if (indexPath.row < 0 || indexPath.row >= int(categoreis_.size())) return;
    const core::Value& item = categoreis_[std::size_t(indexPath.row)];
    // The presence of "cat" decides whether the row opens, whatever its value; the address itself
    // is built from "VID".
    if (!item.isDictionary() || !item.dictionary().contains("cat")) return;
    pushFeed(CatalogueAddresses::current().categoryFeed(item["VID"].description()));
}

void VQExploreViewController::pushFeed(std::string address) {
    auto navigation = navigationController();
    // Outside a navigation controller there is nothing to push onto, and the address is dropped.
    if (!navigation) return;
    navigation->pushViewController(std::make_shared<VQCatViewController>(feedInterfaceFile(), std::move(address)),
                                   true);
}

// --- the bars

void VQExploreViewController::expand() { CatalogueBars::hide(*this); }

void VQExploreViewController::contract() { CatalogueBars::show(*this); }

void VQExploreViewController::commitChangesDueToScroll(ui::ScrollView& scrollView) {
    // CatalogueBars makes the decision from the two offsets, and expand or contract carries it
    // out. This runs on scrolling, at the end of a drag and at the end of the glide.
    switch (CatalogueBars::changeDueToScroll(scrollView, startContentOffset_, lastContentOffset_)) {
    case CatalogueBars::Change::Hide: expand(); break;
    case CatalogueBars::Change::Show: contract(); break;
    case CatalogueBars::Change::None: break;
    }
}

void VQExploreViewController::scrollViewWillBeginDragging(ui::ScrollView& scrollView) {
    // Both offsets restart from the same point, so the drag is not measured from where an earlier
    // one began: a drag starting at 120 sets both to 120.
    startContentOffset_ = lastContentOffset_ = scrollView.contentOffset().y;
}

void VQExploreViewController::scrollViewDidScroll(ui::ScrollView& scrollView) { commitChangesDueToScroll(scrollView); }

void VQExploreViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    commitChangesDueToScroll(scrollView);
}

void VQExploreViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    commitChangesDueToScroll(scrollView);
}

bool VQExploreViewController::scrollViewShouldScrollToTop(ui::ScrollView&) {
    // Going to the top brings the bars back at once, without waiting for a scroll callback to
    // decide it.
    contract();
    return true;
}

// --- the search bar

void VQExploreViewController::searchBarTextDidBeginEditing(ui::SearchBar& searchBar) {
    // Whatever ends the editing has to show the navigation bar again; the cancel and search
    // handlers below both do.
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, true);
    searchBar.setShowsCancelButton(true, true);
    // Fetched after the button has been asked for, as it may not exist earlier. The styling is
    // repeated whenever editing begins.
    const auto& cancel = searchBar.cancelButton();
    cancel->setTitleColor(ui::Color::blackColor(), ui::ControlState::Normal);
    cancel->setTitleShadowColor(ui::Color::clear(), ui::ControlState::Normal);
    cancel->titleLabel()->setShadowColor(ui::Color::clear());
    cancel->titleLabel()->setFont(ui::Font::named("HelveticaNeue-Bold", 12));
}

void VQExploreViewController::searchBarCancelButtonClicked(ui::SearchBar& searchBar) {
    searchBar.setText({});
    searchBar.endEditing(true);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, true);
    searchBar.setShowsCancelButton(false, true);
}

void VQExploreViewController::searchBarSearchButtonClicked(ui::SearchBar& searchBar) {
    // Built before the text is cleared on the next line; the other way round, the search would be
    // for an empty text.
    std::string address = CatalogueAddresses::current().searchFeed(searchBar.text());
    searchBar.setText({});
    searchBar.endEditing(true);
    searchBar.setShowsCancelButton(false, false);
    // The results screen's back button lives in the navigation bar, which editing hid.
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
    // Pushed last, with the search bar idle and the navigation bar back. Both bar changes above
    // are made without animation, unlike in the cancel handler, so they do not run alongside the
    // animated push.
    pushFeed(std::move(address));
}
