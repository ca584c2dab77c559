#pragma once

#include <string>
#include <string_view>

namespace core {

// Text made safe to place in HTML, in an element or in a quoted attribute.
std::string escapeHtml(std::string_view text);

}  // namespace core
