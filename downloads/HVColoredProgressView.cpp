/*
 * Turns the HTTP client's calls into a bar position and a caption. Size calls add up in
 * fileLength_, and each progress call reads that total to work out the megabytes done.
 */
#include "downloads/HVColoredProgressView.h"

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

#include <cstdio>

HVColoredProgressView::HVColoredProgressView(const ui::Rect& frame) : ui::ProgressView(frame) {
    nameLabel_ = ui::Label::create(ui::Rect());
    nameLabel_->setFont(ui::Font::boldSystemFont(14));
    nameLabel_->setTag(kNameLabelTag);
    pLab_ = ui::Label::create(ui::Rect());
    pLab_->setFont(ui::Font::systemFont(12));
    pLab_->setTextColor(ui::Color::white(0.5f));
    pLab_->setTag(kProgressLabelTag);
    setTag(kProgressViewTag);
}

// With a length of 8 and a progress of 0.25 the text is "2.00 MB of 8.00MB (25.00%)". Before a
// size is known the length counts as 0, while the percentage still follows the progress.
void HVColoredProgressView::setProgress(float progress) {
    const float length = fileLength_.value_or(0);
    char text[128];
    std::snprintf(text, sizeof text, "%.2f MB of %.2fMB (%.2f%%)", double(progress * length), double(length),
                  double(progress * 100));
    if (pLab_) pLab_->setText(text);
    ui::ProgressView::setProgress(progress);
}

void HVColoredProgressView::incrementDownloadSizeBy(net::HttpRequest&, std::int64_t bytes) {
    // 3145728 bytes add 3; the same count negated takes them off again.
    fileLength_ = fileLength_.value_or(0) + float(bytes) / kBytesPerMegabyte;
}

void HVColoredProgressView::setName(std::string name) {
    if (nameLabel_) nameLabel_->setText(std::move(name));
}

void HVColoredProgressView::setPl(std::string text) {
    if (pLab_) pLab_->setText(std::move(text));
}
