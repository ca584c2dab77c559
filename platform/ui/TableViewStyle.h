#pragma once

namespace ui {

// The platform's values. Plain rows run edge to edge under headers that stay at the top while their
// section scrolls; grouped sections are inset cards on a striped background.
enum class TableViewStyle { Plain = 0, Grouped = 1 };

// What editing offers on a row; the platform's values.
enum class TableViewCellEditingStyle { None = 0, Delete = 1, Insert = 2 };

}  // namespace ui
