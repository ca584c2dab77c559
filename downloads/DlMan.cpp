#include "downloads/DlMan.h"

#include "platform/core/SharedInstance.h"

const std::shared_ptr<DlMan>& DlMan::sharedInstance() { return core::SharedInstance<DlMan>::get(); }

void DlMan::addDownload(const std::string&, const std::string&) {}
