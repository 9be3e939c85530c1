/*
 * Checks how AudioDevices filters, sorts and looks up what a fake directory reports, and how it
 * passes on change notices. Each test fills the fake and hands it over as a shared pointer, so the
 * test can go on adding devices or announcing changes afterwards. The listing is filtered, while
 * look-ups by id also reach devices that the listing leaves out.
 */
#include <gtest/gtest.h>

#include "audio/AudioDevices.h"
#include "audio/support/FakeAudioOutputDirectory.h"

using namespace velmorant;
using Output = AudioDevices::Output;

TEST(AudioDevices, ListsOnlyReadableDevicesThatCanPlaySortedByName) {
    auto directory = std::make_shared<test::FakeAudioOutputDirectory>();
    directory->add("mic", "Microphone", 0);                 // input only
    directory->add("hdmi", "HDMI Output", 8);
    const AudioDeviceID nameless = directory->add("nameless", std::nullopt);  // name unreadable
    directory->add(std::nullopt, "No Id");                  // id unreadable
    directory->add("analog", "Analog Stereo");
    AudioDevices devices(directory);

    // "hdmi" was added before "analog", so this order can only come from sorting by name.
    EXPECT_EQ(devices.outputs(), (std::vector<Output>{{"analog", "Analog Stereo"}, {"hdmi", "HDMI Output"}}));
    // Left out of the list, yet found by its id.
    EXPECT_EQ(devices.deviceID("nameless"), nameless);
    // An input-only device is still found by its id, and the next line shows that ids match
    // case-sensitively.
    EXPECT_EQ(devices.deviceID("mic"), directory->devices[0].id);
    EXPECT_EQ(devices.deviceID("HDMI"), std::nullopt);
    EXPECT_EQ(devices.string(directory->devices[1].id, AudioDeviceProperty::name), "HDMI Output");
    EXPECT_EQ(devices.allDevices().size(), 5u);
}

TEST(AudioDevices, EqualNamesKeepTheSystemsOrder) {
    auto directory = std::make_shared<test::FakeAudioOutputDirectory>();
    directory->add("second", "Speakers");
    directory->add("first", "Headphones");
    directory->add("third", "Speakers");
    AudioDevices devices(directory);
    // "Headphones" moves to the front, while the two "Speakers" stay in the order they were added.
    EXPECT_EQ(devices.outputs(),
              (std::vector<Output>{{"first", "Headphones"}, {"second", "Speakers"}, {"third", "Speakers"}}));
}

TEST(AudioDevices, NoHardwareMeansAnEmptyListAndNoLookUps) {
    auto directory = std::make_shared<test::FakeAudioOutputDirectory>();
    AudioDevices devices(directory);
    EXPECT_TRUE(devices.outputs().empty());
    EXPECT_TRUE(devices.allDevices().empty());
    EXPECT_EQ(devices.deviceID("anything"), std::nullopt);
    EXPECT_EQ(devices.defaultOutput(), std::nullopt);
    EXPECT_EQ(devices.string(1, AudioDeviceProperty::name), std::nullopt);
}

TEST(AudioDevices, AReleasedObservationIsNeverCalledAgain) {
    auto directory = std::make_shared<test::FakeAudioOutputDirectory>();
    AudioDevices devices(directory);
    // Declared before the connection because the callback holds a reference to it.
    int calls = 0;
    auto connection = devices.observeChanges([&] { ++calls; });
    directory->add("usb", "USB Headset");
    directory->announceChange();
    // One call after both add and announceChange: only the announcement reaches the observer.
    EXPECT_EQ(calls, 1);
    connection.disconnect();
    directory->announceChange();
    EXPECT_EQ(calls, 1);
    // The registration itself must be gone from the directory, not merely silenced.
    EXPECT_EQ(directory->observerCount(), 0u);
}
