#include "platform/core/NotificationCenter.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/Analytics.h"
#include "platform/ui/ApplicationNotifications.h"

#include <gtest/gtest.h>

using ui::ApplicationNotifications;
using sdk::AdNetwork;
using sdk::Analytics;

namespace {

// Both stand-ins start every case unstarted (FreshProcess).
class SdkStandInTest : public ::testing::Test {
protected:
    static void post(const char* name) { core::NotificationCenter::defaultCenter().post(name); }
};

}  // namespace

TEST_F(SdkStandInTest, AnalyticsCountsSessionsAcrossTheLifecycle) {
    post(ApplicationNotifications::didBecomeActive);  // before the start: not watched yet
    EXPECT_EQ(Analytics::sessionCount(), 0);
    EXPECT_EQ(Analytics::description(), "analytics: not started");

    Analytics::startSession("TOVIX0DEMO0ANALYTICS");
    Analytics::startSession("SECOND0START0IGNORED");
    EXPECT_EQ(Analytics::apiKey(), "TOVIX0DEMO0ANALYTICS");
    EXPECT_EQ(Analytics::sessionCount(), 1);

    // Launch goes on to become active; an interruption (resign, then active again) is the same session.
    post(ApplicationNotifications::didBecomeActive);
    post(ApplicationNotifications::willResignActive);
    post(ApplicationNotifications::didBecomeActive);
    EXPECT_EQ(Analytics::sessionCount(), 1);

    // A trip to the background ends it; coming back begins the next.
    post(ApplicationNotifications::willResignActive);
    post(ApplicationNotifications::didEnterBackground);
    EXPECT_FALSE(Analytics::isInSession());
    post(ApplicationNotifications::willEnterForeground);
    post(ApplicationNotifications::didBecomeActive);
    EXPECT_EQ(Analytics::sessionCount(), 2);
    EXPECT_EQ(Analytics::description(), "analytics: key TOVIX0DEMO0ANALYTICS, 2 sessions, in session");

    post(ApplicationNotifications::willTerminate);
    EXPECT_EQ(Analytics::description(), "analytics: key TOVIX0DEMO0ANALYTICS, 2 sessions, between sessions");

    // Reset stops the watching too.
    Analytics::resetForTesting();
    post(ApplicationNotifications::didBecomeActive);
    EXPECT_EQ(Analytics::sessionCount(), 0);
}

TEST_F(SdkStandInTest, TheAdNetworkKeepsTheIdentifierOfItsFirstStart) {
    EXPECT_FALSE(AdNetwork::isStarted());
    EXPECT_EQ(AdNetwork::description(), "ads: not started");
    AdNetwork::start("6F1C2A3B-0D4E-4F5A-8B6C-7D8E9FA0B1C2");
    AdNetwork::start("A1B2C3D4-E5F6-4071-8293-A4B5C6D7E8F9");
    EXPECT_EQ(AdNetwork::applicationID(), "6F1C2A3B-0D4E-4F5A-8B6C-7D8E9FA0B1C2");
    EXPECT_EQ(AdNetwork::description(), "ads: started with 6F1C2A3B-0D4E-4F5A-8B6C-7D8E9FA0B1C2");
}
