#pragma once

namespace core {

class Background;
class Clock;
class ManualClock;
class RunLoop;
class Timer;
class Sandbox;
class NotificationCenter;
struct Notification;
class FileManager;
class Url;
class Device;
template <typename T>
class SharedInstance;

}  // namespace core
