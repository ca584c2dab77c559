#pragma once

#include "platform/core/Forward.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <string_view>

// The download manager and downloads screen, root of the fourth tab. A single instance, created on
// first use and never released.
class DlMan : public ui::ViewController {
public:
    static const std::shared_ptr<DlMan>& sharedInstance();

    std::string_view className() const override { return "DlMan"; }

    // Starts a download of a media address.
    void addDownload(const std::string& url, const std::string& name);

private:
    friend class core::SharedInstance<DlMan>;
    DlMan() = default;
};
