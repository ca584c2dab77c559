/*
 * Names the SDK's classes for code that only points to them.
 */
#pragma once

namespace sdk {

class AdBrowserViewController;
class AdNetwork;
class AdView;
class AdViewDelegate;
class Analytics;

}  // namespace sdk
