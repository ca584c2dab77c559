#pragma once

#include <mutex>
#include <string>

typedef struct _PangoFontDescription PangoFontDescription;

namespace ui::detail {

// What a Font handle shares: the Pango description and, measured once, its metrics in points.
struct FontData {
    std::string name;
    float pointSize = 0;
    PangoFontDescription* description = nullptr;

    struct Metrics {
        float ascender = 0, descender = 0, lineHeight = 0;
        int lineHeightUnits = 0;  // Pango units
        std::string family;
        bool bold = false;
    };
    const Metrics& metrics() const;

    FontData(std::string name, float pointSize);
    ~FontData();
    FontData(const FontData&) = delete;
    FontData& operator=(const FontData&) = delete;

private:
    mutable std::once_flag once_;
    mutable Metrics metrics_;
};

}  // namespace ui::detail
