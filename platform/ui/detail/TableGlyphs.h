#pragma once

#include "platform/ui/Forward.h"

#include <memory>

namespace ui::detail {

// The small drawn marks of table rows, made at the preferred scale on first use.
// The grey chevron of a disclosure indicator.
std::shared_ptr<const Image> disclosureIndicatorImage();
// The red round minus of a deletable row while editing.
std::shared_ptr<const Image> deleteControlImage();

}  // namespace ui::detail
