#pragma once

#include "platform/ui/TableViewStyle.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace ui {

class Button;
class ImageView;
class Label;

// One row of a table. What it shows goes into its content view: a text label, in the subtitle style a
// detail text label below it, and an image view at the left; the labels and the image view are made on
// first use. At the right it shows its accessory, and while its table is editing an editing control at
// the left; a row asked to delete shows a Delete button in the accessory's place. The cell draws its
// separator along its bottom edge, under the content view.
class TableViewCell : public View {
public:
    // The platform's values.
    enum class Style { Default = 0, Subtitle = 3 };
    enum class AccessoryType { None = 0, DisclosureIndicator = 1, DetailDisclosureButton = 2 };
    enum class SelectionStyle { None = 0, Blue = 1, Gray = 2 };

    static constexpr float kSeparatorHeight = 1;
    static constexpr float kMargin = 10;
    static constexpr float kEditingIndent = 32;
    static constexpr float kDeleteButtonWidth = 64;

    TableViewCell(Style style, std::string reuseIdentifier);
    static std::shared_ptr<TableViewCell> create(Style style, std::string reuseIdentifier) {
        return std::make_shared<TableViewCell>(style, std::move(reuseIdentifier));
    }
    ~TableViewCell() override;
    std::string_view className() const override { return "TableViewCell"; }

    Style style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // Before the table hands the cell out again: it is no longer selected, highlighted or editing.
    virtual void prepareForReuse();

    const std::shared_ptr<View>& contentView();
    // The bold system font of 20 points (18 in the subtitle style), black.
    std::shared_ptr<Label> textLabel();
    // Subtitle style only (nullptr in the default style): the system font of 14 points, grey.
    std::shared_ptr<Label> detailTextLabel();
    std::shared_ptr<ImageView> imageView();

    AccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(AccessoryType type);
    // The view that shows the accessory, nullptr for none; a detail-disclosure button is a Button.
    const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }

    SelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(SelectionStyle style);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted, bool animated = false);

    bool isEditing() const { return editing_; }
    void setEditing(bool editing, bool animated = false);
    TableViewCellEditingStyle editingStyle() const { return editingStyle_; }
    bool showingDeleteConfirmation() const { return deleteButton_ != nullptr; }
    // The editing control (a Button) while editing a deletable row, else nullptr.
    const std::shared_ptr<Button>& editingControl() const { return editingControl_; }
    // The Delete button while it shows, else nullptr.
    const std::shared_ptr<Button>& deleteConfirmationButton() const { return deleteButton_; }

    void draw(GraphicsContext& context, const Rect& rect) override;

protected:
    void layoutSubviews() override;
    void didMoveToSuperview() override;

private:
    friend class TableView;

    // From the table that shows the cell.
    void attach(const std::shared_ptr<TableView>& table, TableViewCellEditingStyle editingStyle,
                const Color& separatorColor);
    void setShowingDeleteConfirmation(bool showing);
    void updateEditingControl();
    void updateSelectionLook();
    void accessoryTapped();
    void editingControlTapped();
    void deleteTapped();
    std::shared_ptr<TableViewCell> self();

    Style style_;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<View> selectedBackgroundView_;
    std::shared_ptr<Label> textLabel_, detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<View> accessoryView_;
    std::shared_ptr<Button> editingControl_, deleteButton_;
    std::weak_ptr<TableView> table_;
    Color separatorColor_;
    AccessoryType accessoryType_ = AccessoryType::None;
    SelectionStyle selectionStyle_ = SelectionStyle::Blue;
    TableViewCellEditingStyle editingStyle_ = TableViewCellEditingStyle::None;
    bool selected_ = false;
    bool highlighted_ = false;
    bool editing_ = false;
};

}  // namespace ui
