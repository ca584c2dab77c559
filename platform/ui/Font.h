#pragma once

#include "platform/ui/Forward.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/LineBreakMode.h"

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace ui {

namespace detail {
struct FontData;
}

// A font by the platform's name and a size in points. Names resolve through the program's fonts (see
// FontConfiguration): the "HelveticaNeue" family and the system font are Liberation Sans, "HelveticaNeue-Bold"
// is Liberation Sans Bold, and any other family falls to Liberation Sans. A Font is a cheap, copyable handle,
// usable on any thread.
class Font {
public:
    // An unbounded measuring width or height. Any value of a million points or more counts as unbounded, so
    // the platform's callers may pass 2^31 as well.
    static constexpr float unbounded = std::numeric_limits<float>::max();
    // A text of more bytes than this is measured and drawn cut to it, ending in an ellipsis (at its start for
    // head truncation, in its middle for middle truncation): no screen shows more of one text, and laying text
    // out costs more than its length, so that a longer one would hold up a frame.
    static constexpr std::size_t maxTextLength = 1024;

    static Font named(std::string_view name, float pointSize);
    static Font systemFont(float pointSize);
    static Font boldSystemFont(float pointSize);

    const std::string& name() const;
    float pointSize() const;
    Font withSize(float pointSize) const;

    // Unrounded metrics in points; every line of a text in this font is lineHeight() high.
    float ascender() const;
    float descender() const;  // positive, below the baseline
    float lineHeight() const;
    // The family the font system really uses for this font ("Liberation Sans").
    std::string resolvedFamily() const;
    bool isBold() const;

    // The size of `text` laid out in `constraint` as a label draws it (see LineBreakMode): the widest line, by
    // the lines that fit the constraint's height and numberOfLines (0: no limit), at least one. Both are
    // rounded up to whole points as the phone's measuring did: the height is ceil(lines × lineHeight()) and the
    // width ceil(widest line), but never more than the constraint's width, so that a label given this size
    // wraps the text the same way. Heights built from it (a grid tile's) are whole points. An empty text
    // measures (0, 0). The layout does not depend on the device scale: measuring at scale 1 gives what a
    // drawing at scale 2 shows.
    Size measure(std::string_view text, Size constraint, LineBreakMode mode, int numberOfLines = 0) const;
    // One unwrapped line of each paragraph, no width limit.
    Size measure(std::string_view text) const;
    // measure() keeps this many of its results on each thread (a few pages of titles), and forgets the least
    // recently used when it must keep one more.
    static constexpr std::size_t kMeasurementsKept = 1024;

    const detail::FontData& data() const { return *data_; }
    friend bool operator==(const Font& a, const Font& b);

private:
    explicit Font(std::shared_ptr<const detail::FontData> data) : data_(std::move(data)) {}
    std::shared_ptr<const detail::FontData> data_;
};

}  // namespace ui
