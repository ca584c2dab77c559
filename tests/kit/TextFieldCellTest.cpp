/*
 * Lays out a text field cell in two table styles and checks that only the field shows and that
 * selecting the row changes nothing.
 */
#include "platform/kit/TextFieldCell.h"

#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "tests/support/FreshProcess.h"

#include <gtest/gtest.h>

using kit::TextFieldCell;

TEST(TextFieldCell, ItsFieldFillsTheContentInsetAndNothingElseShows) {
    for (auto style : {ui::TableViewCell::Style::Subtitle, ui::TableViewCell::Style::Default}) {
        auto cell = TextFieldCell::create(style, "Cell");
        EXPECT_EQ(cell->reuseIdentifier(), "Cell");
        cell->textLabel()->setText("File Name");
        cell->textField()->setText("clip.mp4");
        cell->setFrame({0, 0, 300, 44});
        cell->layoutIfNeeded();
        const ui::Rect content = cell->contentView()->bounds();
        EXPECT_EQ(cell->textField()->superview(), cell->contentView());
        // Ten points are left free on each side, so a content view 300 wide holds a field 280
        // wide.
        EXPECT_EQ(cell->textField()->frame(), ui::Rect(10, 10, content.width() - 20, content.height() - 20));
        EXPECT_TRUE(cell->textLabel()->isHidden());

        // A tap on the row leaves it as it was.
        EXPECT_EQ(cell->selectionStyle(), ui::TableViewCell::SelectionStyle::None);
        // The dump covers the cell's whole tree, so a highlight added anywhere in it would show.
        const std::string before = cell->dumpTree();
        cell->setHighlighted(true);
        cell->setSelected(true);
        cell->layoutIfNeeded();
        EXPECT_EQ(cell->dumpTree(), before);
    }
}
