#pragma once

#include "platform/ui/Forward.h"

namespace ui {

class TabBarDelegate {
public:
    virtual ~TabBarDelegate() = default;
    // After a tap has made `item` the selected one.
    virtual void didSelectItem(TabBar& tabBar, TabBarItem& item) { (void)tabBar, (void)item; }
};

}  // namespace ui
