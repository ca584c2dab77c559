#pragma once

namespace core {

class Clock;
class ManualClock;
class RunLoop;
class Timer;
class Sandbox;

}  // namespace core
