#pragma once

#include "platform/kit/Forward.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

namespace ui {
class TextField;
}

namespace kit {

// A table row that is one editable text field: the field fills the content view inset kInset points on
// every side, the cell's own text label never shows, and a tap on the row highlights nothing.
class TextFieldCell : public ui::TableViewCell {
public:
    static constexpr float kInset = 10;

    TextFieldCell(Style style, std::string reuseIdentifier);
    static std::shared_ptr<TextFieldCell> create(Style style, std::string reuseIdentifier) {
        return std::make_shared<TextFieldCell>(style, std::move(reuseIdentifier));
    }
    ~TextFieldCell() override;
    std::string_view className() const override { return "TextFieldCell"; }

    // Made on first use, inside the content view.
    const std::shared_ptr<ui::TextField>& textField();

protected:
    void layoutSubviews() override;

private:
    std::shared_ptr<ui::TextField> textField_;
};

}  // namespace kit
