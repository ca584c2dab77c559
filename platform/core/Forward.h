#pragma once

namespace core {

class Background;
class Clock;
class ManualClock;
class RunLoop;
class Timer;
class Sandbox;
template <typename T>
class SharedInstance;

}  // namespace core
