/*
 * Builds a row's parts only when something asks for them and places them all in one layout pass.
 * The setters record state, add or remove the matching subview and call setNeedsLayout;
 * layoutSubviews then shares out the width from what exists at that moment. The look of a selected
 * or highlighted row comes from updateSelectionLook alone. Taps on the cell's own buttons go to
 * the table given to attach, held weakly, and do nothing without one.
 */
#include "platform/ui/TableViewCell.h"

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/detail/TableGlyphs.h"

#include <cmath>

namespace ui {

namespace {

const Color kBlueSelection = Color::rgba(0.02f, 0.45f, 0.93f);
const Color kGraySelection = Color::white(0.72f);
const Color kDeleteRed = Color::rgba(0.8f, 0.1f, 0.1f);
constexpr float kDeleteButtonHeight = 30;

// The clear background lets the cell's white or the selection colour show through the text, and
// the highlighted colour keeps the text readable on that selection.
std::shared_ptr<Label> makeLabel(const Font& font, const Color& color) {
    auto label = Label::create();
    label->setBackgroundColor(Color::clear());
    label->setFont(font);
    label->setTextColor(color);
    label->setHighlightedTextColor(Color::whiteColor());
    return label;
}

}  // namespace

TableViewCell::TableViewCell(Style style, std::string reuseIdentifier)
    : View(Rect(0, 0, 320, TableView::kDefaultRowHeight)),
      style_(style),
      reuseIdentifier_(std::move(reuseIdentifier)),
      contentView_(View::create()) {
    setBackgroundColor(Color::whiteColor());
}

TableViewCell::~TableViewCell() = default;

// Button targets need a pointer of the cell's own type. This works only once a shared_ptr owns the
// cell, so nothing that calls it may run from a constructor.
std::shared_ptr<TableViewCell> TableViewCell::self() {
    return std::static_pointer_cast<TableViewCell>(shared_from_this());
}

// The index keeps the content view above the selection background, which takes index 0 when it was
// made first.
const std::shared_ptr<View>& TableViewCell::contentView() {
    // A view takes subviews only once it is owned, so the content view joins on first use.
    if (contentView_->superview().get() != this) insertSubview(contentView_, selectedBackgroundView_ ? 1 : 0);
    return contentView_;
}

// Joins the content view as soon as the cell enters a view tree; when it is already a subview,
// nothing happens.
void TableViewCell::didMoveToSuperview() { contentView(); }

// Texts, image and accessory keep what the last row put there, so whoever reuses the cell must set
// each of them again, even to empty.
void TableViewCell::prepareForReuse() {
    setSelected(false);
    setHighlighted(false);
    setShowingDeleteConfirmation(false);
}

std::shared_ptr<Label> TableViewCell::textLabel() {
    if (!textLabel_) {
        textLabel_ = makeLabel(Font::boldSystemFont(style_ == Style::Subtitle ? 18 : 20), Color::blackColor());
        contentView_->addSubview(textLabel_);
        // A label made while the row is already selected must take its highlighted colour at once.
        updateSelectionLook();
        setNeedsLayout();
    }
    return textLabel_;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
    if (style_ != Style::Subtitle) return nullptr;
    if (!detailTextLabel_) {
        detailTextLabel_ = makeLabel(Font::systemFont(14), Color::white(0.5f));
        contentView_->addSubview(detailTextLabel_);
        updateSelectionLook();
        setNeedsLayout();
    }
    return detailTextLabel_;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = ImageView::create();
        // Index 0 puts the image beneath the labels, whichever was asked for first.
        contentView_->insertSubview(imageView_, 0);
        setNeedsLayout();
    }
    return imageView_;
}

void TableViewCell::setAccessoryType(AccessoryType type) {
    if (type == accessoryType_) return;
    accessoryType_ = type;
    if (accessoryView_) accessoryView_->removeFromSuperview();
    // None makes no new view, so the old pointer has to be cleared here for accessoryView() to
    // return null.
    accessoryView_.reset();
    switch (type) {
        case AccessoryType::None: break;
        case AccessoryType::DisclosureIndicator:
            accessoryView_ = ImageView::create(detail::disclosureIndicatorImage());
            break;
        case AccessoryType::DetailDisclosureButton: {
            auto button = Button::create(Button::Type::DetailDisclosure);
            // Calls self(), so this type can be set only after a shared_ptr owns the cell.
            button->addTarget(self(), &TableViewCell::accessoryTapped, ControlEvent::TouchUpInside);
            accessoryView_ = button;
            break;
        }
    }
    if (accessoryView_) addSubview(accessoryView_);
    setNeedsLayout();
}

void TableViewCell::setSelectionStyle(SelectionStyle style) {
    selectionStyle_ = style;
    updateSelectionLook();
}

void TableViewCell::setSelected(bool selected, bool) {
    if (selected == selected_) return;
    selected_ = selected;
    updateSelectionLook();
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    updateSelectionLook();
}

// Derives the whole look from selected_, highlighted_ and selectionStyle_, so every setter of
// these calls it after its change. If a selected row loses its highlight, shows stays true and the
// background remains.
void TableViewCell::updateSelectionLook() {
    bool shows = (selected_ || highlighted_) && selectionStyle_ != SelectionStyle::None;
    if (shows && !selectedBackgroundView_) {
        selectedBackgroundView_ = View::create();
        // Goes in at the bottom, pushing the content view up to index 1; higher up it would cover
        // the text.
        insertSubview(selectedBackgroundView_, 0);
        setNeedsLayout();
    } else if (!shows && selectedBackgroundView_) {
        selectedBackgroundView_->removeFromSuperview();
        selectedBackgroundView_.reset();
    }
    if (selectedBackgroundView_) {
        // Set on each call, not just on creation, so that changing the style recolours a
        // background already showing.
        selectedBackgroundView_->setBackgroundColor(selectionStyle_ == SelectionStyle::Gray ? kGraySelection
                                                                                            : kBlueSelection);
    }
    if (textLabel_) textLabel_->setHighlighted(shows);
    if (detailTextLabel_) detailTextLabel_->setHighlighted(shows);
    if (imageView_) imageView_->setHighlighted(shows);
}

void TableViewCell::setEditing(bool editing, bool) {
    if (editing == editing_) return;
    editing_ = editing;
    // The Delete button does not outlast editing, even when it was the editing control that
    // brought it up.
    if (!editing) setShowingDeleteConfirmation(false);
    updateEditingControl();
    // Needed even when no editing control came or went, because layout also hides the accessory
    // while editing.
    setNeedsLayout();
}

// The table passes itself and the row's editing style here; since a reused cell may come from a
// row with another style, the editing control is brought up to date as well.
void TableViewCell::attach(const std::shared_ptr<TableView>& table, TableViewCellEditingStyle editingStyle,
                           const Color& separatorColor) {
    table_ = table;
    editingStyle_ = editingStyle;
    if (!(separatorColor_ == separatorColor)) {
        separatorColor_ = separatorColor;
        setNeedsDisplay();
    }
    updateEditingControl();
}

// Compares what is wanted with what exists, so repeated calls change nothing. Only the Delete
// style gets a control; None and Insert rows show none while editing.
void TableViewCell::updateEditingControl() {
    bool wanted = editing_ && editingStyle_ == TableViewCellEditingStyle::Delete;
    if (wanted && !editingControl_) {
        editingControl_ = Button::create(Rect(0, 0, kEditingIndent, TableView::kDefaultRowHeight));
        editingControl_->setImage(detail::deleteControlImage(), ControlState::Normal);
        editingControl_->addTarget(self(), &TableViewCell::editingControlTapped, ControlEvent::TouchUpInside);
        addSubview(editingControl_);
        setNeedsLayout();
    } else if (!wanted && editingControl_) {
        editingControl_->removeFromSuperview();
        editingControl_.reset();
        setNeedsLayout();
    }
}

// The button's existence is itself the state that showingDeleteConfirmation reports, so there is
// no flag to keep in step. Its real position comes from layoutSubviews.
void TableViewCell::setShowingDeleteConfirmation(bool showing) {
    if (showing == showingDeleteConfirmation()) return;
    if (showing) {
        deleteButton_ = Button::create(Rect(0, 0, kDeleteButtonWidth, kDeleteButtonHeight));
        deleteButton_->setTitle("Delete", ControlState::Normal);
        deleteButton_->setBackgroundColor(kDeleteRed);
        deleteButton_->layer().setCornerRadius(5);
        deleteButton_->addTarget(self(), &TableViewCell::deleteTapped, ControlEvent::TouchUpInside);
        addSubview(deleteButton_);
    } else {
        deleteButton_->removeFromSuperview();
        deleteButton_.reset();
    }
    setNeedsLayout();
}

// The cell does not know its index path, so this tap and the two below hand the cell itself to the
// table. Locking also keeps the table alive until the call returns.
void TableViewCell::accessoryTapped() {
    if (auto table = table_.lock()) table->accessoryButtonTapped(*this);
}

void TableViewCell::editingControlTapped() {
    if (auto table = table_.lock()) table->toggleDeleteConfirmation(*this);
}

void TableViewCell::deleteTapped() {
    if (auto table = table_.lock()) table->commitDelete(*this);
}

// Narrows left and right around the controls, then gives the content view what remains. In a cell
// 320 wide with both the editing control and the Delete button, the button starts at 320 - 10 - 64
// = 246 and the content runs from 32 to 246, 214 wide.
void TableViewCell::layoutSubviews() {
    contentView();
    const Rect b = bounds();
    // Everything stops short of the separator, which draw paints on the cell itself and subviews
    // would cover: a 44-point row leaves 43.
    const float h = b.height() - kSeparatorHeight;
    float left = 0, right = b.width();
    if (selectedBackgroundView_) selectedBackgroundView_->setFrame(Rect(0, 0, b.width(), h));
    if (editingControl_) {
        editingControl_->setFrame(Rect(0, 0, kEditingIndent, h));
        left = kEditingIndent;
    }
    // A hidden accessory takes no width either: the branches below reserve space for the Delete
    // button first, and for the accessory only outside editing.
    if (accessoryView_) accessoryView_->setHidden(editing_ || deleteButton_);
    if (deleteButton_) {
        float x = b.width() - kMargin - kDeleteButtonWidth;
        deleteButton_->setFrame(Rect(x, (h - kDeleteButtonHeight) / 2, kDeleteButtonWidth, kDeleteButtonHeight));
        right = x;
    } else if (accessoryView_ && !editing_) {
        Size size = accessoryView_->sizeThatFits({});
        float x = b.width() - kMargin - size.width;
        accessoryView_->setFrame(Rect(x, std::floor((h - size.height) / 2), size.width, size.height));
        right = x;
    }
    contentView_->setFrame(Rect(left, 0, std::max(0.0f, right - left), h));

    const float width = contentView_->bounds().width();
    float textX = kMargin;
    if (imageView_) {
        // An image view without an image counts as zero size, so the text then starts at kMargin
        // as if there were none.
        Size size = imageView_->image() ? imageView_->sizeThatFits({}) : Size{};
        // An image taller than the row is shown scaled down to the row's height.
        if (size.height > h && h > 0) size = {std::floor(size.width * h / size.height), h};
        imageView_->setFrame(Rect(0, std::floor((h - size.height) / 2), size.width, size.height));
        // An 86 by 86 image in a height of 43 becomes 43 wide, and the text starts at 53.
        if (size.width > 0) textX = size.width + kMargin;
    }
    const float textWidth = std::max(0.0f, width - textX - kMargin);
    // A detail label with empty text counts as absent, so the main text gets the full height; the
    // detail label is then folded to zero height.
    bool hasDetail = detailTextLabel_ && !detailTextLabel_->text().empty();
    if (!hasDetail) {
        if (textLabel_) textLabel_->setFrame(Rect(textX, 0, textWidth, h));
        if (detailTextLabel_) detailTextLabel_->setFrame(Rect(textX, h, textWidth, 0));
        return;
    }
    const float textHeight = textLabel_ ? std::ceil(textLabel_->font().lineHeight()) : 0;
    const float detailHeight = std::ceil(detailTextLabel_->font().lineHeight());
    // The two lines are centred as one block: with h 43 and heights of 22 and 17, top is 2 and the
    // detail starts at 24. Lines too tall for the row start at its top edge instead of above it.
    const float top = std::max(0.0f, std::floor((h - textHeight - detailHeight) / 2));
    if (textLabel_) textLabel_->setFrame(Rect(textX, top, textWidth, textHeight));
    detailTextLabel_->setFrame(Rect(textX, top + textHeight, textWidth, detailHeight));
}

// Fills the strip that layoutSubviews leaves free at the bottom, from y 43 in a 44-point row; a
// clear colour means no separator.
void TableViewCell::draw(GraphicsContext& context, const Rect&) {
    if (separatorColor_.isClear()) return;
    const Rect b = bounds();
    context.fill(Rect(b.x(), b.maxY() - kSeparatorHeight, b.width(), kSeparatorHeight), separatorColor_);
}

}  // namespace ui
