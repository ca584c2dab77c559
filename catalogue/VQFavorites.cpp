#include "catalogue/VQFavorites.h"

#include "shell/Flags.h"
#include "platform/core/PropertyList.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SharedInstance.h"
#include "platform/core/Timer.h"
#include "platform/core/UserDefaults.h"

namespace {

// What the user defaults can hold of a value: the dictionary entries and array elements that they cannot
// hold (a null, a text holding a NUL character, an entry whose key holds one) are left out and the rest is
// kept; none when the value itself cannot be held.
std::optional<core::Value> storablePart(const core::Value& value) {
    if (core::PropertyList::isEncodable(value)) return value;  // shares the containers
    if (value.isArray()) {
        core::Array kept;
        for (const core::Value& element : value.array())
            if (auto part = storablePart(element)) kept.push_back(std::move(*part));
        return core::Value(std::move(kept));
    }
    if (value.isDictionary()) {
        core::Dictionary kept;
        for (const auto& [key, entry] : value.dictionary())
            if (core::PropertyList::isEncodable(core::Value(key)))
                if (auto part = storablePart(entry)) kept.set(key, std::move(*part));
        return core::Value(std::move(kept));
    }
    return std::nullopt;
}

}  // namespace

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

std::optional<std::string> VQFavorites::keyForIdentifier(const core::Value& vid) {
    if (vid.isText() && !vid.text().empty()) return vid.text();
    if (vid.isInteger() || vid.isReal()) return vid.description();
    return std::nullopt;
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
    // An item from the catalogue may hold what the user defaults cannot (a JSON null, a text with a NUL
    // character), and they would refuse the whole dictionary for it, at this save and every later one.
    // Such an item is saved without those values, every other item whole; the items in memory stay as
    // they came.
    core::UserDefaults& defaults = core::UserDefaults::standard();
    defaults.setObject(kDefaultsKey, storablePart(core::Value(favorites_)).value_or(core::Dictionary{}));
    defaults.synchronize();
}
