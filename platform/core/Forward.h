#pragma once

namespace core {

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

}  // namespace core
