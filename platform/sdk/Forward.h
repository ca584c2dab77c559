#pragma once

namespace sdk {

class AdBrowserViewController;
class AdNetwork;
class Analytics;

}  // namespace sdk
