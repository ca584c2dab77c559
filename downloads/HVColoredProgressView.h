#pragma once

#include "platform/net/Forward.h"
#include "platform/net/HttpProgressDelegate.h"
#include "platform/ui/Forward.h"
#include "platform/ui/ProgressView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The progress bar of one download, which also owns the row's two text labels: the name (tag 11) and the
// progress text (tag 22). The labels are not its subviews: the row's cell lays the bar and both labels out
// side by side. The view itself carries tag 33. It takes the HTTP client's size and progress calls.
class HVColoredProgressView : public ui::ProgressView, public net::HttpProgressDelegate {
public:
    static constexpr int kNameLabelTag = 11;
    static constexpr int kProgressLabelTag = 22;
    static constexpr int kProgressViewTag = 33;
    static constexpr float kBytesPerMegabyte = 1048576;

    explicit HVColoredProgressView(const ui::Rect& frame);
    static std::shared_ptr<HVColoredProgressView> create(const ui::Rect& frame) {
        return std::make_shared<HVColoredProgressView>(frame);
    }
    std::string_view className() const override { return "HVColoredProgressView"; }

    // The progress call: the progress text "%.2f MB of %.2fMB (%.2f%%)" of f x fileLength, fileLength and
    // f x 100, then the bar shows f.
    void setProgress(float progress) override;
    // The size call: bytes to add to the expected size, negative when a download starts again from zero.
    void incrementDownloadSizeBy(net::HttpRequest& request, std::int64_t bytes) override;
    void setName(std::string name);
    void setPl(std::string text);

    const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
    void setNameLabel(std::shared_ptr<ui::Label> label) { nameLabel_ = std::move(label); }
    const std::shared_ptr<ui::Label>& pLab() const { return pLab_; }
    void setPLab(std::shared_ptr<ui::Label> label) { pLab_ = std::move(label); }
    // The download's whole size in MiB; empty until the first size call.
    const std::optional<float>& fileLength() const { return fileLength_; }
    void setFileLength(std::optional<float> length) { fileLength_ = length; }

private:
    std::shared_ptr<ui::Label> nameLabel_;
    std::shared_ptr<ui::Label> pLab_;
    std::optional<float> fileLength_;
};
