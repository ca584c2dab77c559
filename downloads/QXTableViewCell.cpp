/*
 * Shows a download's title, progress text and progress bar in a table cell. create puts the three
 * views into the content view with empty frames, and layoutSubviews gives them their places, so
 * they take up room only after a layout with isDownload true and editing off.
 */
#include "downloads/QXTableViewCell.h"

#include "downloads/HVColoredProgressView.h"
#include "platform/ui/Color.h"
#include "platform/ui/Label.h"

std::shared_ptr<QXTableViewCell> QXTableViewCell::create(Style style, std::string reuseIdentifier) {
    auto cell = std::make_shared<QXTableViewCell>(style, std::move(reuseIdentifier), Private{});
    const auto& content = cell->contentView();
    content->addSubview(cell->titleLabel_);
    content->addSubview(cell->progressLabel_);
    content->addSubview(cell->myProgressView_);
    return cell;
}

QXTableViewCell::QXTableViewCell(Style style, std::string reuseIdentifier, Private)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    titleLabel_ = ui::Label::create(ui::Rect());
    titleLabel_->setTextAlignment(ui::TextAlignment::Left);
    progressLabel_ = ui::Label::create(ui::Rect());
    progressLabel_->setTextAlignment(ui::TextAlignment::Left);
    myProgressView_ = HVColoredProgressView::create(ui::Rect());
}

void QXTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // In the other cases the three views keep the frames they already have.
    if (isEditing() || !isDownload()) return;
    const auto& content = contentView();
    const float x = content->bounds().x() + kInset;
    // Measured on the whole cell, while x starts from the content view's bounds, so a narrower
    // content view doesn't shorten the labels or the bar.
    const float width = frame().width() - 2 * kInset;
    if (titleLabel_) {
        titleLabel_->setFrame(ui::Rect(x, kTitleTop, width, kTitleHeight));
        titleLabel_->setBackgroundColor(ui::Color::clear());
    }
    if (progressLabel_) {
        progressLabel_->setFrame(ui::Rect(x, kProgressTop, width, kProgressHeight));
        progressLabel_->setBackgroundColor(ui::Color::clear());
    }
    if (myProgressView_) {
        myProgressView_->setFrame(ui::Rect(x, kBarTop, width, kBarHeight));
        myProgressView_->setBackgroundColor(ui::Color::clear());
    }
    // A view with this tag ends the layout here. Without one the three are added again, bar first,
    // so one that was taken out of the content view returns at the next layout.
    if (content->viewWithTag(HVColoredProgressView::kNameLabelTag)) return;
    if (myProgressView_) content->addSubview(myProgressView_);
    if (titleLabel_) content->addSubview(titleLabel_);
    if (progressLabel_) content->addSubview(progressLabel_);
}
