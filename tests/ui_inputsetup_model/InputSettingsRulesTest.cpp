// One switcher input's settings sheet's rules as tables: the title, the kinds, the number row,
// the name to commit, and the source section's offers and changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "InputSettingsSamples.h"
#include "capture/CaptureConfiguration.h"
#include "capture/CaptureDeviceInfo.h"
#include "capture/CaptureFormat.h"
#include "program/SwitcherInputSetting.h"
#include "ui/inputsetup/model/InputSettingsRules.h"
#include "ui/kit/model/ShortcutText.h"

namespace velmorant {
namespace {

using namespace InputSettingsRules;

// Builds switcher inputs and a stored capture configuration from the sample helpers, passes them
// to the rule functions and compares the plain results. The first two tests cover rules that read
// an input or its kind: the replay recording offer, title, kind, number row and name to commit.
// The last follows a source choice from a stored configuration and optional device info through
// SourceView::derive into a view, then through applied into the configuration to store. Each test
// builds its own values, so the tests need no particular order.
TEST(InputSettingsRules, ReplayRecordingFollowsTheSourceAlsoForInputOne) {
    struct Case {
        SwitcherInputState input;
        bool offered;
    };
    // Manufacturer and persistent ID decide together: "replay" withholds the offer under mock but
    // not under srt, and mock alone does not withhold it, as the "pattern" row shows. Being input
    // one changes nothing here.
    const Case cases[] = {
        {state(1, "Main", {CaptureManufacturer::blackmagic, "deck-1"}, SwitcherInputSetting::primaryID), true},
        {state(1, "Main", {CaptureManufacturer::mock, "media:x"}, SwitcherInputSetting::primaryID), false},
        {state(1, "Main", {CaptureManufacturer::mock, "replay"}, SwitcherInputSetting::primaryID), false},
        {state(2, "Clip", {CaptureManufacturer::mock, "media:1234"}), false},
        {state(3, "Vazaro", {CaptureManufacturer::mock, "replay"}), false},
        {state(4, "Far", {CaptureManufacturer::srt, "replay"}), true},
        {state(5, "Pattern", {CaptureManufacturer::mock, "pattern"}), true},
    };
    for (const Case& c : cases) {
        // Three rows are named "Main", so the device ID is needed to tell which one failed.
        SCOPED_TRACE(c.input.name + " " + c.input.deviceID.persistentID);
        EXPECT_EQ(offersReplayRecording(c.input), c.offered);
    }
}

TEST(InputSettingsRules, TitleKindNumberAndName) {
    EXPECT_EQ(sheetTitle(state(3, "Camera 2", {})), "Input Settings \u2014 3 Camera 2");
    // Without an input, the word "Input" takes the place of both number and name.
    EXPECT_EQ(sheetTitle(std::nullopt), "Input Settings \u2014 Input");

    struct KindCase {
        SwitcherInputState input;
        Kind kind;
    };
    // The primary input is classified before its device is looked at: the first row has a "media:"
    // device like the second, yet its kind is inputOne.
    const KindCase kinds[] = {
        {state(1, "Main", {CaptureManufacturer::mock, "media:x"}, SwitcherInputSetting::primaryID), Kind::inputOne},
        {state(2, "Clip", {CaptureManufacturer::mock, "media:1234"}), Kind::media},
        {state(3, "Vazaro", {CaptureManufacturer::mock, "replay"}), Kind::replay},
        {state(4, "Pattern", {CaptureManufacturer::mock, "pattern"}), Kind::other},
        {state(5, "Far", {CaptureManufacturer::srt, "id"}), Kind::other},
    };
    for (const KindCase& c : kinds) {
        SCOPED_TRACE(c.input.name);
        EXPECT_EQ(kind(c.input), c.kind);
    }
    // This overload sees only the kind. It answers true for inputOne, while the overload taking
    // the whole input answers false when input one plays media or replay, so the two are not
    // interchangeable for that input.
    EXPECT_FALSE(offersReplayRecording(Kind::media));
    EXPECT_FALSE(offersReplayRecording(Kind::replay));
    EXPECT_TRUE(offersReplayRecording(Kind::inputOne));

    // The expected text calls shortcutText too, so the check holds however that function spells
    // the keys. The row for 12 shows that a two-digit number goes whole into the shortcut.
    EXPECT_EQ(numberText(3), "3  \u00B7  3 puts it in Preview, " + shortcutText("Shift+3") + " cuts it to Live");
    EXPECT_EQ(numberText(12), "12  \u00B7  12 puts it in Preview, " + shortcutText("Shift+12") + " cuts it to Live");
    EXPECT_EQ(selectInputOneTitle(), "Select Input 1\u2026 (" + shortcutText("Ctrl+I") + ")");

    struct NameCase {
        const char* typed;
        std::optional<std::string> committed;
    };
    // The typed text is trimmed at both ends and then compared with the current name "Cam". A
    // blank or unchanged result commits nothing, so " Cam " gives nullopt. Inner spaces stay: "
    // Cam  2 " becomes "Cam  2", with both spaces.
    const NameCase names[] = {
        {"  ", std::nullopt},  {"", std::nullopt},       {" Cam ", std::nullopt},
        {"Cam", std::nullopt}, {"\nWide\t", "Wide"},      {" Cam  2 ", "Cam  2"},
    };
    for (const NameCase& c : names) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(nameToCommit(c.typed, "Cam"), c.committed);
    }
}

TEST(InputSettingsRules, TheSourceSectionOffersTheStoredChoiceAndCountsOnlyRealChanges) {
    CaptureConfiguration stored;
    stored.connection = CaptureConnection::hdmi;
    stored.format = format(1920, 1080);
    stored.autoDetectFormat = true;
    // The audio values matter only at the end of the test, where they must come through applied
    // unchanged.
    stored.audioChannels = 2;
    stored.audioBitDepth = 24;
    CaptureDeviceInfo twoWays{{CaptureManufacturer::blackmagic, "a"}, "Deck", "", "", {CaptureConnection::sdi, CaptureConnection::hdmi}, 2, true};
    // This and the next two devices are copies of twoWays with one field replaced, so a different
    // result can be put down to that field.
    CaptureDeviceInfo oneWay = twoWays;
    oneWay.inputs = {CaptureConnection::usb};
    CaptureDeviceInfo onlyStored = twoWays;
    onlyStored.inputs = {CaptureConnection::hdmi};
    CaptureDeviceInfo noDetection = twoWays;
    noDetection.supportsFormatDetection = false;
    // Matches the stored connection, detection setting and format, so any change reported for it
    // comes from the device.
    const SourceChoice same{CaptureConnection::hdmi, true, stored.format};

    struct Case {
        const char* what;
        std::optional<CaptureDeviceInfo> info;
        SourceChoice choice;
        bool connectionEnabled, showsToggle, formatEnabled, changed;
    };
    // The format can be edited only when detection is off or the device lacks it. Without
    // detection the stored "auto" cannot be kept, so even the unchanged choice counts as a change.
    // A missing device still shows the toggle and reports no change. In the last row a different
    // format counts as a change although its control is disabled.
    const Case cases[] = {
        {"as stored", twoWays, same, true, true, false, false},
        {"another connection", twoWays, {CaptureConnection::sdi, true, stored.format}, true, true, false, true},
        {"auto off", twoWays, {CaptureConnection::hdmi, false, stored.format}, true, true, true, true},
        {"only the stored connection offered", onlyStored, same, false, true, false, false},
        {"no detection: stored auto counts as a change", noDetection, same, true, false, true, true},
        {"not connected", std::nullopt, same, false, true, false, false},
        {"another format while following", twoWays, {CaptureConnection::hdmi, true, format(1280, 720)}, true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The empty list means the device reported no formats, and both capture flags are off, so
        // only the device and the choice vary between rows.
        const SourceView view = SourceView::derive("Cam", stored, c.info, {}, c.choice, false, false);
        EXPECT_EQ(view.connectionEnabled, c.connectionEnabled);
        EXPECT_EQ(view.showsAutoDetect, c.showsToggle);
        EXPECT_EQ(view.formatEnabled, c.formatEnabled);
        EXPECT_EQ(view.changed, c.changed);
    }

    // The stored connection is listed first when the device does not offer it; the common
    // formats stand in for a device that lists none; the chosen format is always offered.
    const SourceView usb = SourceView::derive("Cam", stored, oneWay, {}, same, false, false);
    EXPECT_EQ(usb.connections, (std::vector{CaptureConnection::hdmi, CaptureConnection::usb}));
    // What counts is the merged list, not the device's own: one offered connection plus the stored
    // one makes two to choose from. In the table, onlyStored merges to a single entry and the
    // control is disabled.
    EXPECT_TRUE(usb.connectionEnabled);
    // A size missing from the one-entry device list below, so it can appear among the offered
    // formats only because it was chosen.
    const CaptureFormat odd = format(1000, 500);
    const SourceView offered = SourceView::derive("Cam", stored, twoWays, {format(1280, 720)}, {CaptureConnection::hdmi, false, odd}, false, false);
    // The chosen format goes in front of the device's list. The stored 1920 by 1080 is absent,
    // since it is neither listed by the device nor chosen.
    EXPECT_EQ(offered.formats, (std::vector{odd, format(1280, 720)}));
    EXPECT_EQ(SourceView::derive("Cam", stored, std::nullopt, {}, same, false, false).deviceText, "Cam (not connected)");
    // The stored format takes the first common format's other fields, so it may or may not equal a
    // common entry. The expected size grows by one only when it does not, which also rules out a
    // duplicate.
    EXPECT_EQ(SourceView::derive("Cam", stored, twoWays, {}, same, false, false).formats.size(),
              CaptureFormat::commonFormats().size() + (std::count(CaptureFormat::commonFormats().begin(),
                                                                  CaptureFormat::commonFormats().end(), stored.format)
                                                           ? 0
                                                           : 1));

    struct Live {
        bool captureActive, isLive, restarts;
    };
    // Both flags are needed for a restart. The choice equals the stored one here, so the button
    // title depends on the flags and not on whether anything changed.
    for (const Live& c : {Live{true, true, true}, Live{true, false, false}, Live{false, true, false}}) {
        const SourceView view = SourceView::derive("Cam", stored, twoWays, {}, same, c.captureActive, c.isLive);
        EXPECT_EQ(view.restartsLive, c.restarts);
        EXPECT_EQ(view.applyTitle, c.restarts ? "Restart Live Input" : "Apply");
    }

    // Apply keeps the audio and never stores following for a device that cannot detect.
    const CaptureConfiguration applied = InputSettingsRules::applied(stored, noDetection, {CaptureConnection::sdi, true, odd});
    EXPECT_EQ(applied.connection, CaptureConnection::sdi);
    // The choice asks for detection, but noDetection cannot do it, so false is stored.
    EXPECT_FALSE(applied.autoDetectFormat);
    EXPECT_EQ(applied.format, odd);
    EXPECT_EQ(applied.audioChannels, 2);
    EXPECT_EQ(applied.audioBitDepth, 24);
}

}  // namespace
}  // namespace velmorant
