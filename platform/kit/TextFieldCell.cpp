/*
 * Makes its text field on demand and sizes it in each layout pass, which creates the field itself
 * if nobody asked for it earlier.
 */
#include "platform/kit/TextFieldCell.h"

#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

namespace kit {

TextFieldCell::TextFieldCell(Style style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    setSelectionStyle(SelectionStyle::None);
}

TextFieldCell::~TextFieldCell() = default;

const std::shared_ptr<ui::TextField>& TextFieldCell::textField() {
    if (!textField_) {
        textField_ = ui::TextField::create();
        contentView()->addSubview(textField_);
        setNeedsLayout();
    }
    return textField_;
}

void TextFieldCell::layoutSubviews() {
    // Before the base lays them out, so that one pass places everything.
    textLabel()->setHidden(true);
    if (auto detail = detailTextLabel()) detail->setHidden(true);
    TableViewCell::layoutSubviews();
    // Follows the base layout so that it uses the content view's bounds as that pass leaves them:
    // with kInset 10, a 300 by 44 view gives a field of 280 by 24.
    textField()->setFrame(contentView()->bounds().inset({kInset, kInset, kInset, kInset}));
}

}  // namespace kit
