#pragma once

#include "platform/core/Value.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/TableViewController.h"

#include <memory>
#include <string>
#include <string_view>

// The Explore screen, root of the second tab: the catalogue's categories in a plain table, fetched once
// when the view loads and sorted by title, under a search bar. A category that can be opened, or a search,
// pushes a feed screen of it. While the search bar is edited the navigation bar is hidden; scrolling hides
// and shows the bars like the other catalogue screens, but coming into view leaves them as they are. It
// turns to portrait and upside-down portrait only. Main thread only; held by a shared_ptr.
class VQExploreViewController : public ui::TableViewController, public ui::SearchBarDelegate {
public:
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr const char* kPlaceholderImage = "categories.png";

    // Titled "Explore", with no categories yet.
    explicit VQExploreViewController(ui::TableViewStyle style);
    ~VQExploreViewController() override;

    std::string_view className() const override { return "VQExploreViewController"; }

    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override { return true; }
    // Only the base class's: barsHidden is not applied here.
    void viewDidAppear(bool animated) override;
    // Asks for the category list, dresses the bar and sets up the search bar.
    void viewDidLoad() override;
    void setupSearchBar();

    // The category list's answer as rows: "content" under "data", sorted by "title" compared without regard
    // to case (Unicode case folding, then code points). Titles equal but for case keep the answer's order,
    // and items without a text title come last, in the answer's order. Anything but a dictionary whose
    // "data" holds a "content" array gives no rows.
    static core::Array categoriesFromAnswer(const core::Value& answer);

    // --- the table
    int numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;
    // Pushes the category's feed when its item holds "cat"; otherwise nothing.
    void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;

    // --- the bars: both hidden (expand) or both shown (contract), animated, kept in barsHidden
    void expand();
    void contract();
    void commitChangesDueToScroll(ui::ScrollView& scrollView);

    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    bool scrollViewShouldScrollToTop(ui::ScrollView& scrollView) override;

    // --- the search bar
    void searchBarCancelButtonClicked(ui::SearchBar& searchBar) override;
    void searchBarTextDidBeginEditing(ui::SearchBar& searchBar) override;
    // Pushes the search's feed with the navigation bar shown again, the bar left empty and idle.
    void searchBarSearchButtonClicked(ui::SearchBar& searchBar) override;

    const core::Array& categoreis() const { return categoreis_; }
    void setCategoreis(core::Array categories) { categoreis_ = std::move(categories); }
    // Made when the view loads.
    const std::shared_ptr<ui::SearchBar>& searchBar() const { return searchBar_; }
    float startContentOffset() const { return startContentOffset_; }
    float lastContentOffset() const { return lastContentOffset_; }

private:
    template <class T>
    std::weak_ptr<T> weakSelf();
    void requestCategories();
    void pushFeed(std::string address);

    core::Array categoreis_;
    float startContentOffset_ = 0;
    float lastContentOffset_ = 0;
    std::shared_ptr<ui::SearchBar> searchBar_;
};
