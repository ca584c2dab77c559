#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace core {

// The device the program believes it runs on, set once from the command line (--device iphone|ipad,
// --scale) and by tests; read by everything. Main-thread data: no locking.
class Device {
public:
    enum class Idiom { Phone, Pad };

    // Interface orientations, numbered as the platform numbers them (1 and 2 portrait, 3 and 4
    // landscape; the platform's interface "left" is 4 and "right" 3).
    enum class Orientation : int {
        Portrait = 1,
        PortraitUpsideDown = 2,
        LandscapeRight = 3,
        LandscapeLeft = 4,
    };

    struct ScreenSize {
        double width = 0;
        double height = 0;
        friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
    };

    static Device& current();

    // "iphone" or "ipad", any case; no value for anything else.
    static std::optional<Idiom> idiomNamed(std::string_view name);

    // A phone, scale 1, portrait.
    void reset();
    void setIdiom(Idiom idiom) { idiom_ = idiom; }
    // 1 or 2; false (and no change) for any other value.
    bool setScale(double scale);
    void setStatusBarOrientation(Orientation orientation) { orientation_ = orientation; }
    // The platform's version as the platform writes it ("6.0"); the layer's views and controllers behave
    // as those of kSystemVersion.
    static constexpr const char* kSystemVersion = "6.0";
    void setSystemVersion(std::string version) { systemVersion_ = std::move(version); }
    const std::string& systemVersion() const { return systemVersion_; }

    Idiom userInterfaceIdiom() const { return idiom_; }
    // "iPhone" or "iPad".
    std::string model() const;
    // The main screen's bounds in points, always portrait: 320 by 480 on a phone, 768 by 1024 on a tablet.
    ScreenSize mainScreenBounds() const;
    double mainScreenScale() const { return scale_; }
    Orientation statusBarOrientation() const { return orientation_; }

    static bool isPortrait(Orientation o) { return o == Orientation::Portrait || o == Orientation::PortraitUpsideDown; }
    static bool isLandscape(Orientation o) { return o == Orientation::LandscapeLeft || o == Orientation::LandscapeRight; }

private:
    Idiom idiom_ = Idiom::Phone;
    double scale_ = 1;
    Orientation orientation_ = Orientation::Portrait;
    std::string systemVersion_ = kSystemVersion;
};

}  // namespace core
