/*
 * Builds the menu of monitor outputs from a fake device directory and a chooser that records what
 * is saved, then checks labels, check marks and saves. items() and name() work from the chooser's
 * current uid and the current devices on each call, so a test changes either one and simply asks
 * again. A list fetched earlier is a snapshot and does not follow such changes.
 */
#include <gtest/gtest.h>

#include "audio/ListenOnMenuItems.h"
#include "audio/support/FakeAudioOutputDirectory.h"
#include "audio/support/RecordingMonitorOutputChooser.h"

using namespace velmorant;
using Item = ListenOnMenuItems::Item;
using Kind = Item::Kind;

namespace {

// The test keeps its own pointer to the directory that devices reads, so it can plug and unplug
// hardware midway. directory has to be declared first because devices is built from it.
struct ListenOnFixture : testing::Test {
    std::shared_ptr<test::FakeAudioOutputDirectory> directory = std::make_shared<test::FakeAudioOutputDirectory>();
    AudioDevices devices{directory};
    test::RecordingMonitorOutputChooser chooser;

    ListenOnFixture() {
        directory->defaultDevice = directory->add("builtin", "Built-in Audio");
        directory->add("usb-headset", "USB Headset");
    }
    std::vector<Item> items() const { return ListenOnMenuItems::items(chooser.uid, devices); }
    std::string name() const { return ListenOnMenuItems::monitorOutputName(chooser.uid, devices); }
};

const Item divider{Kind::divider, {}, false, std::nullopt};

}  // namespace

TEST_F(ListenOnFixture, WithoutAChoiceTheComputersOutputIsChecked) {
    // The built-in device appears twice: first as "follow the computer", with no uid, then under
    // its own uid. With no choice made, only the first is checked.
    EXPECT_EQ(items(), (std::vector<Item>{
                           {Kind::choice, "This Computer's Output (Built-in Audio)", true, std::nullopt},
                           divider,
                           {Kind::choice, "Built-in Audio", false, "builtin"},
                           {Kind::choice, "USB Headset", false, "usb-headset"},
                       }));
    EXPECT_EQ(name(), "Built-in Audio");
}

TEST_F(ListenOnFixture, ChoosingADeviceChecksItAndItsAbsenceShowsTheNote) {
    // Index 3 is the headset: 0 is the computer's output, 1 the divider and 2 the built-in device.
    ListenOnMenuItems::choose(items()[3], chooser);
    EXPECT_EQ(chooser.saved, (std::vector<std::optional<std::string>>{"usb-headset"}));
    auto list = items();
    EXPECT_FALSE(list[0].checked);
    EXPECT_TRUE(list[3].checked);
    EXPECT_EQ(name(), "USB Headset");

    // Choosing the checked item again saves nothing.
    ListenOnMenuItems::choose(list[3], chooser);
    EXPECT_EQ(chooser.saved.size(), 1u);

    directory->unplug("usb-headset");
    list = items();
    ASSERT_EQ(list.size(), 5u);
    // The computer's output is not checked either, although sound now plays there, because the
    // stored uid still names the headset.
    EXPECT_TRUE(std::none_of(list.begin(), list.end(), [](const Item& i) { return i.checked; }));
    EXPECT_EQ(list[3], divider);
    EXPECT_EQ(list[4],
              (Item{Kind::note, "The chosen device is not connected: playing on this computer's output", false, {}}));
    EXPECT_EQ(name(), "Built-in Audio");
    EXPECT_EQ(chooser.uid, "usb-headset");  // the choice waits for the device

    directory->add("usb-headset", "USB Headset");
    list = items();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_TRUE(list[3].checked);

    // Back to the computer's output.
    ListenOnMenuItems::choose(list[0], chooser);
    EXPECT_EQ(chooser.saved.back(), std::nullopt);
    EXPECT_TRUE(items()[0].checked);
    ListenOnMenuItems::choose(items()[0], chooser);
    // Two saves in total: the headset, then the return to no choice. Choosing the item already
    // checked added none.
    EXPECT_EQ(chooser.saved.size(), 2u);
}

TEST_F(ListenOnFixture, UnreadableDefaultsFallBackToPlainWords) {
    directory->devices[0].name.reset();  // the default output's name cannot be read
    EXPECT_EQ(items()[0].label, "This Computer's Output (default)");
    EXPECT_EQ(name(), "this computer's output");
    directory->defaultDevice.reset();
    // This uid matches no device and there is no default output either, so no name can be found by
    // either route.
    chooser.uid = "gone";
    EXPECT_EQ(name(), "this computer's output");
    // A chosen device that is present but has no readable name falls back the same way.
    directory->devices[1].name.reset();
    chooser.uid = "usb-headset";
    EXPECT_EQ(name(), "this computer's output");
}
