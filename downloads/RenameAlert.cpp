/*
 * Lays a text field over an alert and returns both, so that the caller can still read the typed
 * name when a button is tapped.
 */
#include "downloads/RenameAlert.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/TextField.h"

RenameAlert::Shown RenameAlert::show(std::weak_ptr<ui::AlertViewDelegate> delegate) {
    auto alert = ui::AlertView::create("Rename", "Please Enter The New File Name\n with an Extension\n\n",
                                       std::move(delegate), "Cancel", {"Save"});
    auto field = ui::TextField::create(kTextFieldFrame);
    field->setBackgroundColor(ui::Color::whiteColor());
    alert->addSubview(field);
    field->becomeFirstResponder();
    alert->show();
    return {alert, field};
}

bool RenameAlert::asksToSave(const ui::AlertView& alert, int buttonIndex) {
    // The title is compared exactly, so it must change together with the one given in show.
    return buttonIndex != alert.cancelButtonIndex() && alert.buttonTitleAtIndex(buttonIndex) == "Save";
}
