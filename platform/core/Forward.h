/*
 * Declares core types without defining them, so headers can name them in pointers, references and
 * function signatures without including their definitions.
 */
#pragma once

namespace core {

class Background;
class BackgroundTasks;
class ChildReaper;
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
class NotificationCenter;
struct Notification;
class FileManager;
class Url;
class Device;
template <typename T>
class SharedInstance;

}  // namespace core
