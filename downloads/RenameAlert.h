#pragma once

#include "platform/ui/Geometry.h"

#include <memory>
#include <string>

namespace ui {
class AlertView;
class AlertViewDelegate;
class TextField;
}

// The downloads screen's "Rename" alert: a title, a message whose blank lines leave room for one empty
// text field laid over them, "Cancel" and "Save". The field has the keyboard as soon as the alert shows.
class RenameAlert {
public:
    static constexpr ui::Rect kTextFieldFrame{12, 93, 260, 25};

    struct Shown {
        std::shared_ptr<ui::AlertView> alert;
        std::shared_ptr<ui::TextField> textField;
    };
    static Shown show(std::weak_ptr<ui::AlertViewDelegate> delegate);

    // Whether the tapped button asks for the move: not the cancel button, and titled "Save". An empty text
    // then moves nothing, like any move that fails, and the listing is read again all the same.
    static bool asksToSave(const ui::AlertView& alert, int buttonIndex);
};
