// The Outputs page's option tables, status texts and the rule of a hardware change, without
// widgets.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "OutputDevices.h"
#include "capture/CaptureFormat.h"
#include "ui/settingsviews/model/OutputSettingsRules.h"

namespace velmorant {
namespace {

using Page = OutputSettingsRules;
using State = HardwareOutputStatus::State;
using test::card;
using test::mode;

// Exercises OutputSettingsRules as plain functions: the option lists for device, connector,
// channels and format, the hardware status texts, the key for the mode list, and the rule that
// turns one edited setting into writes and a notice to the engines. Devices and modes come from
// the card and mode helpers, so no hardware is needed. The small label and value collectors reduce
// option lists to vectors that compare in one step.
template <class T>
std::vector<QString> labels(const std::vector<Page::Option<T>>& options) {
    std::vector<QString> result;
    for (const auto& option : options) result.push_back(option.label);
    return result;
}

TEST(OutputSettingsRulesTest, DeviceOptionsNameTheCaseOfTheList) {
    const std::vector<HardwareOutputDevice> two{card("a", "DeckLink Mini Monitor"), card("b", "UltraStudio 4K")};
    struct Case {
        std::vector<HardwareOutputDevice> devices;
        std::optional<std::string> stored;
        std::vector<QString> labels;
        int selected;
    };
    // "Choose…" appears just while devices exist and none is stored, so with "b" stored the list
    // starts at the first card and "b" is index 1. A stored device that is gone gets an extra last
    // row: index 2 behind two cards, index 1 behind the "No output device found" row.
    const Case cases[] = {
        {{}, std::nullopt, {"No output device found"}, 0},
        {two, std::nullopt, {"Choose\u2026", "DeckLink Mini Monitor", "UltraStudio 4K"}, 0},
        {two, "b", {"DeckLink Mini Monitor", "UltraStudio 4K"}, 1},
        {two, "gone", {"DeckLink Mini Monitor", "UltraStudio 4K", "Not connected"}, 2},
        {{}, "gone", {"No output device found", "Not connected"}, 1},
    };
    for (const Case& c : cases) {
        Page::Inputs in;
        in.devices = c.devices;
        in.hardware.deviceID = c.stored;
        const Page::ViewState view = Page::derive(in);
        EXPECT_EQ(labels(view.devices), c.labels);
        EXPECT_EQ(view.device, c.selected);
        // The selected row's value must equal the stored id, or be empty when none is stored, so
        // that showing the page does not stand for a different choice.
        EXPECT_EQ(view.devices[size_t(view.device)].value, c.stored) << "the selection stands for the stored device";
    }
}

TEST(OutputSettingsRulesTest, ConnectorsAreDisabledOnlyWhereTheChosenDeviceLacksThem) {
    // Reduces the options to their enabled flags, in the order Automatic, SDI, HDMI.
    auto enabled = [](const std::optional<HardwareOutputDevice>& chosen) {
        std::vector<bool> result;
        for (const auto& option : Page::connectorOptions(chosen)) result.push_back(option.enabled);
        return result;
    };
    EXPECT_EQ(labels(Page::connectorOptions(std::nullopt)), (std::vector<QString>{"Automatic", "SDI", "HDMI"}));
    // With no device chosen nothing is known to be lacking, so all three stay enabled.
    EXPECT_EQ(enabled(std::nullopt), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(enabled(card("a", "A", true, false)), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(enabled(card("a", "A", false, true)), (std::vector<bool>{true, false, true}));
    // Automatic stays enabled even for a card with neither connector.
    EXPECT_EQ(enabled(card("a", "A", false, false)), (std::vector<bool>{true, false, false}));

    // A stored HDMI connector stays selected on a card without HDMI.
    Page::Inputs in;
    in.devices = {card("a", "A", true, false)};
    in.hardware.deviceID = "a";
    in.hardware.connection = HardwareOutputConnection::hdmi;
    // Index 2 is HDMI. The option is disabled for this card but still selected, so the page shows
    // what is stored instead of silently switching to another connector.
    EXPECT_EQ(Page::derive(in).connector, 2);
}

TEST(OutputSettingsRulesTest, AudioChannelsNeverOfferSixteenWithoutEight) {
    auto values = [](const std::optional<HardwareOutputDevice>& chosen) {
        std::vector<int64_t> result;
        for (const auto& option : Page::channelOptions(chosen)) result.push_back(option.value);
        return result;
    };
    // The card's maximum is rounded down to the steps 2, 8 and 16: 6 gives just 2, 12 gives 2 and
    // 8, and 64 stops at 16. Two channels are offered even when the card reports 0.
    const std::pair<int64_t, std::vector<int64_t>> cases[] = {
        {2, {2}}, {6, {2}}, {8, {2, 8}}, {12, {2, 8}}, {16, {2, 8, 16}}, {64, {2, 8, 16}}, {0, {2}},
    };
    for (const auto& [max, expected] : cases) EXPECT_EQ(values(card("a", "A", true, true, max)), expected) << max;
    // Without a chosen device there is no maximum to apply, so all three steps are offered.
    EXPECT_EQ(values(std::nullopt), (std::vector<int64_t>{2, 8, 16}));
    EXPECT_EQ(labels(Page::channelOptions(std::nullopt)), (std::vector<QString>{"2", "8", "16"}));
}

TEST(OutputSettingsRulesTest, SameAsProgramNamesTheEnginesFormatElseTheConfiguredOne) {
    CaptureFormat configured;
    configured.width = 1920;
    configured.height = 1080;
    // FrameRate holds the length of a frame, 1001/30000 s, which is 29.97 frames a second.
    // Interlaced video has two fields per frame, so the label shows 59.94.
    configured.frameRate = FrameRate{1001, 30000};
    configured.scanMode = ScanMode::interlacedUpperFieldFirst;
    CaptureFormat engine = configured;
    engine.height = 720;
    // 1/50 s is 50 frames a second; progressive, so the label shows 50 without doubling.
    engine.frameRate = FrameRate{1, 50};
    engine.scanMode = ScanMode::progressive;
    // The engine's format wins when there is one; the configured format is the fallback.
    EXPECT_EQ(Page::sameAsProgram(std::nullopt, configured), "Same as Program (1080i59.94)");
    EXPECT_EQ(Page::sameAsProgram(engine, configured), "Same as Program (720p50)");

    const auto options = Page::formatOptions("Same as Program (720p50)", {mode(7, "1080p59.94"), mode(9, "2160p50")});
    EXPECT_EQ(labels(options), (std::vector<QString>{"Same as Program (720p50)", "1080p59.94", "2160p50"}));
    // "Same as Program" carries no mode id, which is how it is told apart from a fixed mode such
    // as 9.
    EXPECT_EQ(options[0].value, std::nullopt);
    EXPECT_EQ(options[2].value, std::optional<uint32_t>(9));
}

TEST(OutputSettingsRulesTest, StatusRowsFollowTheOutputsState) {
    HardwareOutputStatus running;
    running.state = State::running;
    running.modeName = "1080i59.94";
    running.reference = "Locked";
    running.framesLate = 3;
    running.framesDropped = 0;
    running.driftCorrections = 12;
    // Set to prove that the device name does not get into the status text compared below.
    running.deviceName = "never shown";
    Page::HardwareStatusRows rows = Page::hardwareStatus(running);
    EXPECT_TRUE(rows.running);
    EXPECT_EQ(rows.status, "Playing 1080i59.94 \u00B7 Reference locked");
    EXPECT_EQ(rows.frames, "Late 3 \u00B7 Dropped 0 \u00B7 Clock corrections 12");
    EXPECT_TRUE(rows.failure.isEmpty());

    // Without a reference text the separator goes too, leaving just the mode name.
    running.reference.clear();
    running.framesLate = -4;
    // Nine billion does not fit in 32 bits, so the counter has to be formatted at full width. The
    // negative late count above is likewise printed as it is, not clamped to 0.
    running.driftCorrections = 9'000'000'000;
    rows = Page::hardwareStatus(running);
    EXPECT_EQ(rows.status, "Playing 1080i59.94");
    EXPECT_EQ(rows.frames, "Late -4 \u00B7 Dropped 0 \u00B7 Clock corrections 9000000000");

    HardwareOutputStatus failed;
    failed.state = State::failed;
    failed.failure = "Choose an output device in Settings \u203A Outputs.";
    rows = Page::hardwareStatus(failed);
    EXPECT_FALSE(rows.running);
    EXPECT_EQ(rows.failure, "Choose an output device in Settings \u203A Outputs.");

    // An output that is off gives the default rows: not running, and no texts.
    EXPECT_EQ(Page::hardwareStatus(HardwareOutputStatus{}), Page::HardwareStatusRows{});
}

TEST(OutputSettingsRulesTest, AHardwareChangeStoresWhatDiffersAndTellsTheEnginesOnlyWhenSomethingRunsOrShould) {
    HardwareOutputSettings stored;
    stored.deviceID = "a";
    stored.modeID = 7;

    // The value already stored: nothing at all, whatever runs.
    for (State state : {State::off, State::running, State::failed}) {
        // Equality with the stored value is tested before the state, so even a running or failed
        // output causes no write and no notice.
        const auto same = Page::change(stored, &HardwareOutputSettings::deviceID, std::optional<std::string>("a"), state);
        EXPECT_TRUE(same.writes.empty());
        EXPECT_FALSE(same.tellsEngines);
    }

    // A new device or connector clears the mode in a second write.
    const auto device = Page::change(stored, &HardwareOutputSettings::deviceID, std::optional<std::string>("b"), State::off);
    // The writes are full settings in the order they are to be saved. The first has the new device
    // with mode 7 still in place, the second has the mode cleared, since a mode id picked for one
    // device or connector need not fit another.
    ASSERT_EQ(device.writes.size(), 2u);
    EXPECT_EQ(device.writes[0].deviceID, "b");
    EXPECT_EQ(device.writes[0].modeID, std::optional<uint32_t>(7));
    EXPECT_EQ(device.writes[1].modeID, std::nullopt);
    const auto connector =
        Page::change(stored, &HardwareOutputSettings::connection, HardwareOutputConnection::sdi, State::off);
    ASSERT_EQ(connector.writes.size(), 2u);
    EXPECT_EQ(connector.writes[1].connection, HardwareOutputConnection::sdi);
    EXPECT_EQ(connector.writes[1].modeID, std::nullopt);
    // Clearing the mode is itself the change here, so no second write follows.
    const auto format = Page::change(stored, &HardwareOutputSettings::modeID, std::optional<uint32_t>(), State::off);
    ASSERT_EQ(format.writes.size(), 1u);

    // Disabled and off: only saved. Enabled, or still running or failed: the engines hear of it.
    struct Case {
        bool enabled;
        State state;
        bool tells;
    };
    // The engines are told if the output is enabled or its state is anything but off. A failed
    // output counts, although the setting is disabled.
    for (const Case& c : {Case{false, State::off, false}, Case{false, State::running, true}, Case{false, State::failed, true},
                          Case{true, State::off, true}}) {
        HardwareOutputSettings s = stored;
        s.enabled = c.enabled;
        EXPECT_EQ(Page::change(s, &HardwareOutputSettings::tenBit, true, c.state).tellsEngines, c.tells);
    }
    // Turning the output off while it runs stops it.
    HardwareOutputSettings on = stored;
    on.enabled = true;
    EXPECT_TRUE(Page::change(on, &HardwareOutputSettings::enabled, false, State::running).tellsEngines);
    // The new value of enabled decides, not the old one: it was on and becomes off while nothing
    // runs, so there is nothing to tell.
    EXPECT_FALSE(Page::change(on, &HardwareOutputSettings::enabled, false, State::off).tellsEngines);
}

TEST(OutputSettingsRulesTest, TheModesKeyNamesDeviceConnectorAndDeviceCount) {
    HardwareOutputSettings hardware;
    // An absent device id leaves its part empty but keeps the dash, so the key still has three
    // parts.
    EXPECT_EQ(Page::modesKey(hardware, 0), "-automatic-0");
    hardware.deviceID = "1234";
    hardware.connection = HardwareOutputConnection::hdmi;
    // A change in any of the three parts gives a different key, so plugging in another device
    // changes it even when the stored settings stay the same.
    EXPECT_EQ(Page::modesKey(hardware, 2), "1234-hdmi-2");
}

}  // namespace
}  // namespace velmorant
