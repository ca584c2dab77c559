#include "catalogue/VQFavorites.h"

#include "shell/Flags.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SharedInstance.h"
#include "platform/core/Timer.h"
#include "platform/core/UserDefaults.h"

const std::shared_ptr<VQFavorites>& VQFavorites::sharedInstance() {
    return core::SharedInstance<VQFavorites>::get();
}

VQFavorites::VQFavorites() {
    // Anything but a dictionary under the key gives an empty store; the stored value stays until a save.
    if (auto stored = core::UserDefaults::standard().dictionaryForKey(kDefaultsKey))
        favorites_ = std::move(*stored);

    // The store outlives its timer: the destructor invalidates it, which drops this callback, so the raw
    // pointer is never used on a dead store (no shared_ptr to the store exists yet to take a weak one from).
    core::RunLoop& loop = core::RunLoop::main();
    saveTimer_ = loop.scheduleTimer(loop.now() + kFirstSaveSeconds, kSaveIntervalSeconds, true,
                                    [this](core::Timer& timer) { handleTimer(timer); });
}

VQFavorites::~VQFavorites() {
    if (saveTimer_) saveTimer_->invalidate();
}

bool VQFavorites::isInFavorites(std::string_view key) const {
    return favorites_.contains(key);
}

void VQFavorites::addToFavorites(std::string key, core::Dictionary item) {
    favorites_.set(std::move(key), std::move(item));
    favoritesChanged = 1;
}

void VQFavorites::removeFromFavorites(std::string_view key) {
    favorites_.erase(key);
    favoritesChanged = 1;
}

bool VQFavorites::toggleFavorites(const std::string& key, const core::Dictionary& item) {
    if (isInFavorites(key)) {
        removeFromFavorites(key);
        return false;
    }
    addToFavorites(key, item);
    return true;
}

core::Array VQFavorites::favObjects() const {
    core::Array objects;
    objects.reserve(favorites_.size());
    for (const auto& [key, item] : favorites_) objects.push_back(item);
    return objects;
}

void VQFavorites::handleTimer(core::Timer&) {
    saveFavorites();
}

void VQFavorites::saveFavorites() {
    // An item from the catalogue may hold a JSON null, which the user defaults cannot store and for which
    // they would refuse the whole dictionary. Such items are saved with their null entries left out, every
    // item and every other field kept; the items in memory stay as they came.
    core::Value stored(favorites_);
    if (!stored.isPropertyListValue()) stored = stored.withoutNulls();
    core::UserDefaults& defaults = core::UserDefaults::standard();
    defaults.setObject(kDefaultsKey, std::move(stored));
    defaults.synchronize();
}
