#pragma once

namespace ui {

// The look of a navigation bar or a toolbar, with the platform's values. BlackTranslucent is Black
// with the bar made translucent.
enum class BarStyle { Default = 0, Black = 1, BlackTranslucent = 2 };

}  // namespace ui
