/*
 * Checks the shared Device through its getters and setters: the defaults of an untouched device,
 * the values after a switch to a tablet, and the numbering of orientations. The cases change the
 * object that Device::current() returns and do not put it back, so each relies on starting from
 * fresh state.
 */
#include "platform/core/Device.h"

#include <gtest/gtest.h>

using core::Device;
using Orientation = core::Device::Orientation;

namespace {

// Every case starts with the device as the process starts (FreshProcess).
using DeviceTest = ::testing::Test;

}  // namespace

TEST_F(DeviceTest, PhoneByDefault) {
    const Device& device = Device::current();
    EXPECT_EQ(device.userInterfaceIdiom(), Device::Idiom::Phone);
    EXPECT_EQ(device.model(), "iPhone");
    EXPECT_EQ(device.mainScreenBounds(), (Device::ScreenSize{320, 480}));
    EXPECT_EQ(device.mainScreenScale(), 1);
    EXPECT_EQ(device.statusBarOrientation(), Orientation::Portrait);
}

TEST_F(DeviceTest, TabletFromTheDeviceFlag) {
    Device& device = Device::current();
    device.setIdiom(*Device::idiomNamed("ipad"));
    EXPECT_TRUE(device.setScale(2));
    EXPECT_EQ(device.userInterfaceIdiom(), Device::Idiom::Pad);
    EXPECT_EQ(device.model(), "iPad");
    // Bounds do not grow with the scale: at scale 2 they stay 768 by 1024, not 1536 by 2048.
    EXPECT_EQ(device.mainScreenBounds(), (Device::ScreenSize{768, 1024}));
    EXPECT_EQ(device.mainScreenScale(), 2);

    EXPECT_EQ(Device::idiomNamed("iPhone"), Device::Idiom::Phone);
    EXPECT_EQ(Device::idiomNamed("android"), std::nullopt);
    // A refused scale must leave the earlier one, 2, in place.
    EXPECT_FALSE(device.setScale(3));
    EXPECT_EQ(device.mainScreenScale(), 2);
}

TEST_F(DeviceTest, OrientationsAreNumberedAsOnThePlatform) {
    EXPECT_EQ(static_cast<int>(Orientation::LandscapeRight), 3);
    EXPECT_EQ(static_cast<int>(Orientation::LandscapeLeft), 4);
    Device& device = Device::current();
    device.setStatusBarOrientation(Orientation::LandscapeLeft);
    EXPECT_EQ(device.statusBarOrientation(), Orientation::LandscapeLeft);
    EXPECT_EQ(device.mainScreenBounds(), (Device::ScreenSize{320, 480}));  // bounds stay portrait

    // Raw numbers 1 to 4 are cast, so both the numbering and the split are fixed: each value is
    // either portrait or landscape, not both.
    const std::pair<int, bool> portrait[] = {{1, true}, {2, true}, {3, false}, {4, false}};
    for (const auto& [value, isPortrait] : portrait) {
        const auto o = static_cast<Orientation>(value);
        EXPECT_EQ(Device::isPortrait(o), isPortrait) << value;
        EXPECT_EQ(Device::isLandscape(o), !isPortrait) << value;
    }
}
