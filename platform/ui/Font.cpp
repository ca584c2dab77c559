#include "platform/ui/Font.h"

#include "platform/ui/detail/FontData.h"
#include "platform/ui/detail/MeasureCache.h"
#include "platform/ui/detail/TextLayout.h"

#include <functional>
#include <map>
#include <mutex>

namespace ui {

namespace {

// The family names that fonts.conf maps; the system font has no name on the phone that we could reuse.
constexpr const char* systemFamily = "system-ui";
constexpr const char* boldSystemFamily = "HelveticaNeue-Bold";

std::shared_ptr<const detail::FontData> fontData(std::string_view name, float size) {
    // Fonts are few (a handful of names and sizes), so their descriptions and metrics are kept for the process.
    static std::mutex lock;
    static std::map<std::pair<std::string, float>, std::shared_ptr<const detail::FontData>, std::less<>> cache;
    std::lock_guard guard(lock);
    auto key = std::make_pair(std::string(name), size);
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, std::make_shared<detail::FontData>(key.first, size)).first;
    return it->second;
}

}  // namespace

Font Font::named(std::string_view name, float pointSize) { return Font(fontData(name, pointSize)); }

Font Font::systemFont(float pointSize) { return named(systemFamily, pointSize); }
Font Font::boldSystemFont(float pointSize) { return named(boldSystemFamily, pointSize); }

const std::string& Font::name() const { return data_->name; }
float Font::pointSize() const { return data_->pointSize; }
Font Font::withSize(float pointSize) const { return named(data_->name, pointSize); }

float Font::ascender() const { return data_->metrics().ascender; }
float Font::descender() const { return data_->metrics().descender; }
float Font::lineHeight() const { return data_->metrics().lineHeight; }
std::string Font::resolvedFamily() const { return data_->metrics().family; }
bool Font::isBold() const { return data_->metrics().bold; }

Size Font::measure(std::string_view text, Size constraint, LineBreakMode mode, int numberOfLines) const {
    // Fonts live for the process (see fontData), so their address is a stable key.
    thread_local detail::MeasureCache cache(kMeasurementsKept);
    std::string cut;
    std::string_view shown = detail::shownText(text, mode, cut);
    detail::MeasureCache::Key key{data_.get(), std::string(shown), constraint.width, constraint.height, mode,
                                  numberOfLines};
    if (const Size* known = cache.find(key)) return *known;
    Size size = detail::layoutText(*data_, shown, constraint, mode, numberOfLines).roundedSize(constraint.width);
    cache.insert(std::move(key), size);
    return size;
}

Size Font::measure(std::string_view text) const {
    return measure(text, {unbounded, unbounded}, LineBreakMode::WordWrap);
}

bool operator==(const Font& a, const Font& b) {
    return a.data_ == b.data_ || (a.data_->name == b.data_->name && a.data_->pointSize == b.data_->pointSize);
}

}  // namespace ui

#if defined(__SANITIZE_ADDRESS__)
#define TOVIX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOVIX_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(TOVIX_ADDRESS_SANITIZER)
// Fontconfig stores its patterns with pointers encoded as offsets, which the leak checker cannot follow, so it
// reports some of them as lost, depending on timing. Every program that uses fonts links this file, so the
// sanitizer build of each test program takes the suppression from here without its own setup. SDL's video
// opens a D-Bus connection, and libdbus keeps a buffer of it where the checker cannot follow. libmpv keeps a
// few small blocks of its own for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libmpv.so\n";
}
#endif
