#pragma once

#include "platform/ui/SegmentedControl.h"

#include <memory>
#include <string_view>
#include <vector>

// The viewer's back/forward control: a touch on the segment that is still selected sends the
// value-changed actions again, so that segment acts once more.
class EQSegmentedControl : public ui::SegmentedControl {
public:
    using ui::SegmentedControl::SegmentedControl;
    static std::shared_ptr<EQSegmentedControl> create(std::vector<std::shared_ptr<const ui::Image>> images) {
        return std::make_shared<EQSegmentedControl>(std::move(images));
    }
    std::string_view className() const override { return "EQSegmentedControl"; }

    void touchesBegan(const ui::TouchSet& touches) override;
};
