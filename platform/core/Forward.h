#pragma once

namespace core {

class Clock;
class ManualClock;
class RunLoop;
class Timer;
class Sandbox;
class Value;
class Dictionary;
struct Date;
class Json;
class PropertyList;
class UserDefaults;

}  // namespace core
