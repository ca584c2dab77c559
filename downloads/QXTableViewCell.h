#pragma once

#include "platform/ui/Forward.h"
#include "platform/ui/TableViewCell.h"

#include <atomic>
#include <memory>
#include <string>

class HVColoredProgressView;

// The downloads screen's cell for every row, files and transfers alike. A transfer row shows, in its content
// view, the download's name label above its progress bar and the progress text below.
class QXTableViewCell : public ui::TableViewCell {
public:
    static constexpr float kInset = 10;
    static constexpr float kTitleTop = 0.5f, kTitleHeight = 15;
    static constexpr float kBarTop = 17, kBarHeight = 10;
    static constexpr float kProgressTop = 30.7f, kProgressHeight = 11;

    // Its own two labels and bar are made and put in the content view; the downloads screen replaces or
    // clears them for every row, so they never show.
    static std::shared_ptr<QXTableViewCell> create(Style style, std::string reuseIdentifier);
    // Views join their superview only once it is owned, so cells come from create().
    struct Private {
        explicit Private() = default;
    };
    QXTableViewCell(Style style, std::string reuseIdentifier, Private);
    std::string_view className() const override { return "QXTableViewCell"; }

    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    void setTitleLabel(std::shared_ptr<ui::Label> label) { titleLabel_ = std::move(label); }
    const std::shared_ptr<ui::Label>& progressLabel() const { return progressLabel_; }
    void setProgressLabel(std::shared_ptr<ui::Label> label) { progressLabel_ = std::move(label); }
    const std::shared_ptr<HVColoredProgressView>& myProgressView() const { return myProgressView_; }
    void setMyProgressView(std::shared_ptr<HVColoredProgressView> view) { myProgressView_ = std::move(view); }
    bool isDownload() const { return isDownload_; }
    void setIsDownload(bool isDownload) { isDownload_ = isDownload; }

protected:
    // Outside editing, a transfer row places its bar and labels, adding them to the content view unless it
    // holds the name label (tag 11) already.
    void layoutSubviews() override;

private:
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> progressLabel_;
    std::shared_ptr<HVColoredProgressView> myProgressView_;
    std::atomic<bool> isDownload_ = false;
};
