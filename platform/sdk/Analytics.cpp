/*
 * Counts sessions in one process-wide record, driven by application notifications. startSession
 * opens the first session and registers the handlers; from then on endSession clears inSession,
 * and beginSessionAfterPause sets it again and raises the count.
 */
#include "platform/sdk/Analytics.h"

#include "platform/core/NotificationCenter.h"
#include "platform/ui/ApplicationNotifications.h"

namespace sdk {
namespace {

struct Tracking {
    std::optional<std::string> apiKey;
    int sessions = 0;
    bool inSession = false;
};

Tracking& tracking() {
    static Tracking state;
    return state;
}

void endSession(const core::Notification&) {
    tracking().inSession = false;
}

// Start, background, active makes two sessions; start, active makes one.
void beginSessionAfterPause(const core::Notification&) {
    Tracking& t = tracking();
    if (t.inSession) return;  // becoming active at launch, or after a mere interruption, is the same session
    t.inSession = true;
    ++t.sessions;
}

}  // namespace

void Analytics::startSession(const std::string& apiKey) {
    Tracking& t = tracking();
    // The key doubles as the mark of a start, so a second call neither replaces it nor registers
    // the handlers twice.
    if (t.apiKey) return;
    t.apiKey = apiKey;
    t.sessions = 1;
    t.inSession = true;
    auto& center = core::NotificationCenter::defaultCenter();
    // The record's address is the observer's identity, by which resetForTesting removes the
    // handlers; being static, it stays valid for the whole process.
    center.addObserver(&t, ui::ApplicationNotifications::didEnterBackground, endSession);
    center.addObserver(&t, ui::ApplicationNotifications::willTerminate, endSession);
    center.addObserver(&t, ui::ApplicationNotifications::didBecomeActive, beginSessionAfterPause);
}

std::optional<std::string> Analytics::apiKey() {
    return tracking().apiKey;
}

int Analytics::sessionCount() {
    return tracking().sessions;
}

bool Analytics::isInSession() {
    return tracking().inSession;
}

std::string Analytics::description() {
    const Tracking& t = tracking();
    if (!t.apiKey) return "analytics: not started";
    return "analytics: key " + *t.apiKey + ", " + std::to_string(t.sessions) +
           (t.sessions == 1 ? " session, " : " sessions, ") + (t.inSession ? "in session" : "between sessions");
}

void Analytics::resetForTesting() {
    Tracking& t = tracking();
    core::NotificationCenter::defaultCenter().removeObserver(&t);
    t = Tracking();
}

}  // namespace sdk
