#include "downloads/QXTableViewCell.h"

#include "downloads/HVColoredProgressView.h"
#include "platform/ui/Color.h"
#include "platform/ui/Label.h"

QXTableViewCell::QXTableViewCell(Style style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    titleLabel_ = ui::Label::create(ui::Rect());
    titleLabel_->setTextAlignment(ui::TextAlignment::Left);
    progressLabel_ = ui::Label::create(ui::Rect());
    progressLabel_->setTextAlignment(ui::TextAlignment::Left);
    myProgressView_ = HVColoredProgressView::create(ui::Rect());
    const auto& content = contentView();
    content->addSubview(titleLabel_);
    content->addSubview(progressLabel_);
    content->addSubview(myProgressView_);
}

void QXTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    if (isEditing() || !isDownload()) return;
    const auto& content = contentView();
    const float x = content->bounds().x() + kInset;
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
    if (content->viewWithTag(HVColoredProgressView::kNameLabelTag)) return;
    if (myProgressView_) content->addSubview(myProgressView_);
    if (titleLabel_) content->addSubview(titleLabel_);
    if (progressLabel_) content->addSubview(progressLabel_);
}
