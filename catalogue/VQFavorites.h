#pragma once

#include "platform/core/Clock.h"
#include "platform/core/Forward.h"
#include "platform/core/Value.h"

#include <concepts>
#include <memory>
#include <string>
#include <string_view>

// What toggling needs of the view it was pressed on (the tile's favourite button): its tag, which the tile
// sets to the integer value of the item's "VID", and its selected state. A template rather than a base
// class, so that the platform's button serves as it is.
template <typename View>
concept FavoriteToggleView = requires(View& view, const View& constView, bool selected) {
    { constView.tag() } -> std::convertible_to<int>;
    view.setSelected(selected);
};

// The favourites store: the starred video items by the decimal text of their identifier, kept whole, in
// the order they were starred. A single instance; everything but its creation runs on the main thread.
// It saves to the user defaults under "favorites" when told to and on a repeating timer.
class VQFavorites {
public:
    static constexpr const char* kDefaultsKey = "favorites";
    static constexpr core::TimeInterval kFirstSaveSeconds = 30;
    static constexpr core::TimeInterval kSaveIntervalSeconds = 60;

    static const std::shared_ptr<VQFavorites>& sharedInstance();
    ~VQFavorites();
    VQFavorites(const VQFavorites&) = delete;
    VQFavorites& operator=(const VQFavorites&) = delete;

    bool isInFavorites(std::string_view key) const;
    // Both set favoritesChanged, whether or not anything changed.
    void addToFavorites(std::string key, core::Dictionary item);
    void removeFromFavorites(std::string_view key);

    // Flips the membership of the video under "%i" of the view's tag and shows the new state on the view.
    // No view, nothing done.
    template <FavoriteToggleView View>
    void toggleFavoritesFromView(View* view, const core::Dictionary& item) {
        if (!view) return;
        const bool starred = toggleFavorites(std::to_string(int(view->tag())), item);
        view->setSelected(starred);
    }

    // Every stored item, in the order of the dictionary (stable while the store is unchanged).
    core::Array favObjects() const;

    void handleTimer(core::Timer& timer);
    // Replaces the stored "favorites" with the whole dictionary (an empty store too), then synchronises.
    void saveFavorites();

    const core::Dictionary& favorites() const { return favorites_; }
    void setFavorites(core::Dictionary favorites) { favorites_ = std::move(favorites); }

private:
    friend class core::SharedInstance<VQFavorites>;
    VQFavorites();  // init: loads, then starts the save timer

    // Returns whether the key is starred afterwards.
    bool toggleFavorites(const std::string& key, const core::Dictionary& item);

    core::Dictionary favorites_;
    std::shared_ptr<core::Timer> saveTimer_;
};
