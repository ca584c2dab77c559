/*
 * Compares the selected index before and after the base class handles a touch, and sends
 * ValueChanged itself when the index has not moved.
 */
#include "viewer/EQSegmentedControl.h"

void EQSegmentedControl::touchesBegan(const ui::TouchSet& touches) {
    const int before = selectedSegmentIndex();
    ui::SegmentedControl::touchesBegan(touches);
    if (selectedSegmentIndex() == before) sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
}
