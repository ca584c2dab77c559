#pragma once

namespace ui {

// The keys that mean something to the window beyond the text they type (see Window::handleKey).
enum class Key { Return, Backspace, Escape, Tab };

}  // namespace ui
