#pragma once

namespace sdk {

class AdNetwork;
class Analytics;

}  // namespace sdk
