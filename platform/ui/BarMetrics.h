#pragma once

namespace ui {

// Which bar height an appearance image is for, with the platform's values.
enum class BarMetrics { Default = 0, LandscapePhone = 1 };

}  // namespace ui
