// The input picker's rules over plain values: how a selection configures a device and which
// format it picks, the texts of the list, the detail and the footer, and the footer's buttons.
#include <gtest/gtest.h>

#include <map>

#include "PickerValues.h"
#include "ui/inputsetup/model/DeviceSelectionRules.h"

namespace velmorant {
namespace {

namespace Texts = DeviceSelectionTexts;

using test::pickerFormat;

const FrameRate r5994{1001, 60000}, r2997{1001, 30000}, r25{1, 25}, r50{1, 50};

CaptureDeviceInfo device(CaptureManufacturer manufacturer, std::string id, std::vector<CaptureConnection> inputs = {},
                         bool detects = false) {
    return test::pickerDevice(manufacturer, id, "Device " + id, std::move(inputs), detects);
}

/// A registry of listed devices whose live formats are given per connection.
struct FakeRegistry {
    std::vector<CaptureDeviceInfo> listed;
    std::map<std::pair<std::string, CaptureConnection>, std::vector<CaptureFormat>> formats;
    /// Devices without a live device (not connected): the common formats.
    std::vector<std::string> offline;
    CaptureFormat mockFormat = pickerFormat(1280, 720, r50);

    DeviceRegistryLookup lookup() const {
        DeviceRegistryLookup lookup;
        lookup.info = [this](const CaptureDeviceID& id) -> std::optional<CaptureDeviceInfo> {
            for (const auto& info : listed)
                if (info.id == id) return info;
            return std::nullopt;
        };
        lookup.formats = [this](const CaptureDeviceID& id,
                                CaptureConnection connection) -> std::optional<std::vector<CaptureFormat>> {
            if (std::find(offline.begin(), offline.end(), id.persistentID) != offline.end()) return std::nullopt;
            const auto found = formats.find({id.persistentID, connection});
            return found == formats.end() ? std::vector<CaptureFormat>{} : found->second;
        };
        lookup.mockFormat = mockFormat;
        return lookup;
    }
};

TEST(DeviceSelectionRules, StartValuesAreThoseOfAFreshPresentation) {
    const DeviceSelectionState state;
    EXPECT_EQ(state.selectedID, std::nullopt);
    EXPECT_EQ(state.configuredID, std::nullopt);
    EXPECT_EQ(state.connection, CaptureConnection::sdi);
    EXPECT_EQ(state.format, pickerFormat(1920, 1080, r5994));
    EXPECT_TRUE(state.autoDetect);
    EXPECT_TRUE(state.formats.empty());
    EXPECT_EQ(state.networkFocusRequest, 0);
    EXPECT_FALSE(state.confirmSwitch);
    EXPECT_EQ(state.recordingBefore, std::nullopt);
}

TEST(DeviceSelectionRules, ReloadingFormatsKeepsTheChosenOneOrFallsBackInOrder) {
    // Not among the common formats, so that falling back to them changes it.
    const CaptureFormat chosen = pickerFormat(1920, 1080, r25, ScanMode::progressive, CapturePixelFormat::bgra8);
    const CaptureFormat mock = pickerFormat(1280, 720, r50);
    const CaptureFormat hd5994 = pickerFormat(3840, 1080, r5994, ScanMode::interlacedUpperFieldFirst,
                                            CapturePixelFormat::yuv422_8bit, VideoColorspace::rec601);
    const CaptureFormat hd5994TenBit = pickerFormat(1920, 1080, r5994, ScanMode::progressive, CapturePixelFormat::yuv422_10bit);
    const CaptureFormat other = pickerFormat(720, 576, r25, ScanMode::interlacedUpperFieldFirst);
    struct Case {
        std::string name;
        std::vector<CaptureFormat> offered;
        bool offline;
        CaptureFormat expected;
    };
    const std::vector<Case> cases{
        {"kept when offered", {other, chosen, mock}, false, chosen},
        {"the test source's format next", {other, mock, hd5994}, false, mock},
        {"then 1080 at 59.94 in 8-bit 4:2:2, any width, scan and colour", {other, hd5994TenBit, hd5994}, false, hd5994},
        {"then the first", {other, hd5994TenBit}, false, other},
        {"no formats on the connection: the common ones", {}, false, CaptureFormat::commonFormats().front()},
        {"no live device: the common ones", {other}, true, CaptureFormat::commonFormats().front()},
    };
    for (const Case& each : cases) {
        FakeRegistry registry;
        registry.mockFormat = mock;
        const CaptureDeviceInfo info = device(CaptureManufacturer::blackmagic, "a", {CaptureConnection::hdmi});
        registry.listed = {info};
        registry.formats[{"a", CaptureConnection::hdmi}] = each.offered;
        if (each.offline) registry.offline = {"a"};
        DeviceSelectionState state;
        state.connection = CaptureConnection::hdmi;
        state.format = chosen;
        state.reloadFormats(info, registry.lookup());
        const bool common = each.offered.empty() || each.offline;
        EXPECT_EQ(state.formats, common ? CaptureFormat::commonFormats() : each.offered) << each.name;
        if (common) {
            // The common formats pick by the same order.
            EXPECT_EQ(state.format, preferredFormat(CaptureFormat::commonFormats(), mock)) << each.name;
        } else {
            EXPECT_EQ(state.format, each.expected) << each.name;
        }
    }
}

TEST(DeviceSelectionRules, PreselectUsesWhatIsSavedForTheDeviceInUse) {
    const CaptureFormat saved720 = pickerFormat(1280, 720, r5994);
    const CaptureFormat notOffered = pickerFormat(2048, 1080, r25);
    FakeRegistry registry;
    const CaptureDeviceInfo card =
        device(CaptureManufacturer::blackmagic, "card", {CaptureConnection::sdi, CaptureConnection::hdmi}, true);
    registry.listed = {card};
    registry.formats[{"card", CaptureConnection::sdi}] = {pickerFormat(1920, 1080, r5994)};
    registry.formats[{"card", CaptureConnection::hdmi}] = {pickerFormat(1920, 1080, r25), saved720};

    CaptureConfiguration saved;
    saved.connection = CaptureConnection::hdmi;
    saved.format = saved720;
    saved.autoDetectFormat = false;
    DeviceSelectionState state;
    state.preselect(card.id, saved, registry.lookup());
    EXPECT_EQ(state.selectedID, card.id);
    EXPECT_EQ(state.configuredID, card.id);
    EXPECT_EQ(state.connection, CaptureConnection::hdmi) << "the saved connection, not the first";
    EXPECT_FALSE(state.autoDetect) << "the saved detection, not the device's ability";
    EXPECT_EQ(state.format, saved720);
    EXPECT_EQ(state.formats, (registry.formats[{"card", CaptureConnection::hdmi}]));

    // A saved format the device does not offer: the reloaded choice stays.
    saved.format = notOffered;
    DeviceSelectionState other;
    other.preselect(card.id, saved, registry.lookup());
    EXPECT_EQ(other.format, pickerFormat(1920, 1080, r25));

    // No device in use, or one the registry no longer lists: nothing is selected.
    for (const std::optional<CaptureDeviceID>& engine :
         {std::optional<CaptureDeviceID>(), std::optional(CaptureDeviceID{CaptureManufacturer::usb, "gone"})}) {
        DeviceSelectionState none;
        none.preselect(engine, saved, registry.lookup());
        EXPECT_EQ(none.selectedID, std::nullopt);
        EXPECT_EQ(none.configuredID, std::nullopt);
        EXPECT_TRUE(none.formats.empty());
    }
}

TEST(DeviceSelectionRules, ASelectionConfiguresOnlyAListedDeviceThatIsNotAlreadyConfigured) {
    FakeRegistry registry;
    const CaptureDeviceInfo card = device(CaptureManufacturer::aja, "card", {CaptureConnection::hdmi, CaptureConnection::sdi}, true);
    const CaptureDeviceInfo bare = device(CaptureManufacturer::mock, "bare", {}, false);
    registry.listed = {card, bare};
    DeviceSelectionState state;
    const DeviceRegistryLookup lookup = registry.lookup();

    // Another row configures from its own description.
    state.setSelectedID(card.id, lookup);
    EXPECT_EQ(state.configuredID, card.id);
    EXPECT_EQ(state.connection, CaptureConnection::hdmi);
    EXPECT_TRUE(state.autoDetect);
    state.setSelectedID(bare.id, lookup);
    EXPECT_EQ(state.configuredID, bare.id);
    EXPECT_EQ(state.connection, CaptureConnection::sdi) << "no connections listed: SDI";
    EXPECT_FALSE(state.autoDetect);

    // Clicking the configured row changes nothing the operator chose.
    state.connection = CaptureConnection::component;
    state.autoDetect = true;
    state.setSelectedID(bare.id, lookup);
    EXPECT_EQ(state.connection, CaptureConnection::component);
    EXPECT_TRUE(state.autoDetect);

    // Clearing keeps the configured device and its values; selecting it again brings them back.
    state.setSelectedID(std::nullopt, lookup);
    EXPECT_EQ(state.selectedID, std::nullopt);
    EXPECT_EQ(state.configuredID, bare.id);
    state.setSelectedID(bare.id, lookup);
    EXPECT_EQ(state.connection, CaptureConnection::component);

    // A row whose device went away keeps the selection and configures nothing.
    const CaptureDeviceID gone{CaptureManufacturer::usb, "gone"};
    state.setSelectedID(gone, lookup);
    EXPECT_EQ(state.selectedID, gone);
    EXPECT_EQ(state.configuredID, bare.id);
    EXPECT_EQ(state.connection, CaptureConnection::component);
}

TEST(DeviceSelectionRules, OnlyTheExpectedNetworkDeviceIsSelectedOnArrival) {
    FakeRegistry registry;
    const CaptureDeviceInfo expected = device(CaptureManufacturer::network, "https://example.com/live.m3u8");
    const CaptureDeviceInfo stranger = device(CaptureManufacturer::network, "https://example.com/other.m3u8");
    registry.listed = {expected, stranger};
    DeviceSelectionState state;
    state.pendingNetworkID = expected.id;
    state.networkDeviceChanged(stranger.id, registry.lookup());
    EXPECT_EQ(state.selectedID, std::nullopt);
    EXPECT_EQ(state.pendingNetworkID, expected.id);
    state.networkDeviceChanged(std::nullopt, registry.lookup());
    EXPECT_EQ(state.pendingNetworkID, expected.id);
    state.networkDeviceChanged(expected.id, registry.lookup());
    EXPECT_EQ(state.selectedID, expected.id);
    EXPECT_EQ(state.configuredID, expected.id);
    EXPECT_EQ(state.pendingNetworkID, std::nullopt);
}

TEST(DeviceSelectionTexts, ListTexts) {
    using M = CaptureManufacturer;
    const std::vector<std::pair<M, std::string>> titles{{M::blackmagic, "Blackmagic Design"},
                                                        {M::aja, "AJA"},
                                                        {M::usb, "USB Video"},
                                                        {M::network, "Network Stream"},
                                                        {M::ndi, "NDI\u00AE"},
                                                        {M::srt, "SRT"},
                                                        {M::mock, "Test Sources (no camera needed)"}};
    for (const auto& [manufacturer, title] : titles) EXPECT_EQ(Texts::groupTitle(manufacturer), title);

    EXPECT_EQ(Texts::rowSymbol({M::mock, "sample-file"}), "film");
    EXPECT_EQ(Texts::rowSymbol({M::mock, "pattern"}), "waveform.path");
    EXPECT_EQ(Texts::rowSymbol({M::srt, "x"}), "antenna.radiowaves.left.and.right");

    CaptureDeviceInfo card = device(M::blackmagic, "a", {CaptureConnection::sdi, CaptureConnection::hdmi});
    card.modelName = "DeckLink Duo 2";
    card.busName = "PCIe";
    EXPECT_EQ(Texts::detailLine(card), "DeckLink Duo 2 \u00B7 PCIe \u00B7 SDI, HDMI");
    card.inputs = {};
    EXPECT_EQ(Texts::detailLine(card), "DeckLink Duo 2 \u00B7 PCIe \u00B7 ");
    EXPECT_EQ(Texts::rowToolTip(card, true), "Device a. In use now.");
    EXPECT_EQ(Texts::rowToolTip(card, false), "Device a");
}

TEST(DeviceSelectionTexts, EmptyNotesFollowAvailability) {
    using M = CaptureManufacturer;
    const std::map<M, ProviderAvailability> none;
    const std::map<M, ProviderAvailability> missing{
        {M::blackmagic, ProviderAvailability::unavailable("The DeckLink driver is missing.")},
        {M::aja, ProviderAvailability::unavailable("AJA driver not loaded")},
        {M::usb, ProviderAvailability::available()},
        {M::ndi, ProviderAvailability::unavailable("NDI could not start: no runtime")}};
    struct Case {
        M manufacturer;
        const std::map<M, ProviderAvailability>* availability;
        std::string note;
    };
    const std::vector<Case> cases{
        {M::blackmagic, &missing, "Install Blackmagic Desktop Video to use DeckLink and UltraStudio."},
        {M::blackmagic, &none, "No devices found."},
        {M::aja, &missing, "AJA driver not loaded"},
        {M::usb, &missing, "No devices found."},
        {M::mock, &none, "No devices found."},
    };
    for (const Case& each : cases) EXPECT_EQ(Texts::emptyNote(each.manufacturer, *each.availability), each.note);
    for (M m : {M::blackmagic, M::aja, M::usb, M::mock}) {
        EXPECT_TRUE(Texts::showsEmptyNote(m, true));
        EXPECT_FALSE(Texts::showsEmptyNote(m, false));
    }
    for (M m : {M::network, M::ndi, M::srt}) EXPECT_FALSE(Texts::showsEmptyNote(m, true));

    EXPECT_EQ(Texts::ajaStrip(missing), "AJA: AJA driver not loaded");
    EXPECT_EQ(Texts::ajaStrip(none), "AJA: U-TAP over USB (UVC); KONA, Io and Corvid through AJA Desktop Software");
    EXPECT_EQ(Texts::deckLinkStrip(false, "12.9", "16.0"), "DeckLink API: not installed \u00B7 SDK 16.0");
    EXPECT_EQ(Texts::deckLinkStrip(true, "12.9", "16.0"), "DeckLink API: 12.9 \u00B7 SDK 16.0");
    EXPECT_EQ(Texts::deckLinkStrip(true, "", "16.0"), "DeckLink API:  \u00B7 SDK 16.0");

    // The NDI group's three states.
    EXPECT_EQ(Texts::ndiRows(true, false, none), (Texts::NDIRows{"", true}));
    EXPECT_EQ(Texts::ndiRows(false, false, none), (Texts::NDIRows{"", true}));
    EXPECT_EQ(Texts::ndiRows(true, true, none), (Texts::NDIRows{"Looking for NDI sources on this network\u2026", false}));
    EXPECT_EQ(Texts::ndiRows(true, true, missing), (Texts::NDIRows{"NDI could not start: no runtime", false}));
    EXPECT_EQ(Texts::ndiRows(false, true, missing), (Texts::NDIRows{}));
}

TEST(DeviceSelectionTexts, FormatNamesShowTheSizeOnlyAwayFromSixteenByNine) {
    struct Case {
        CaptureFormat format;
        std::string name;
    };
    const std::vector<Case> cases{
        {pickerFormat(720, 576, r25, ScanMode::interlacedUpperFieldFirst), "576i50 (720 \u00D7 576)"},
        {pickerFormat(1920, 1080, r5994), "1080p59.94"},
        {pickerFormat(1280, 720, r50), "720p50"},
        {pickerFormat(3840, 2160, r25), "2160p25"},
        // 8 pixels off is still 16:9; 9 is not.
        {pickerFormat(1928, 1080, r25), "1080p25"},
        {pickerFormat(1929, 1080, r25), "1080p25 (1929 \u00D7 1080)"},
    };
    for (const Case& each : cases) EXPECT_EQ(Texts::formatName(each.format), each.name);
    EXPECT_EQ(Texts::audioText(16), "Embedded \u00B7 up to 16 channels \u00B7 48 kHz");
    EXPECT_EQ(Texts::audioText(2), "Embedded \u00B7 up to 2 channels \u00B7 48 kHz");
    EXPECT_EQ(Texts::audioText(0), "None");
    EXPECT_EQ(Texts::detailFooter(false, true),
              "This device can't detect formats. Choose the one the camera or switcher sends.");
    EXPECT_EQ(Texts::detailFooter(true, true),
              "Velmorant Vazaro follows the camera's format; the starting format is used until the signal is detected.");
    EXPECT_EQ(Texts::detailFooter(true, false),
              "Velmorant Vazaro records exactly this format. Choose the one the camera or switcher sends.");
}

TEST(DeviceSelectionTexts, SignalRows) {
    using Tone = Texts::SignalStatusContent::Tone;
    const CaptureFormat locked1080i = pickerFormat(1920, 1080, r2997, ScanMode::interlacedUpperFieldFirst,
                                                 CapturePixelFormat::yuv422_10bit, VideoColorspace::rec709);
    struct Case {
        std::string name;
        bool same;
        SignalStatus signal;
        CaptureState capture;
        Texts::SignalStatusContent expected;
    };
    const std::vector<Case> cases{
        {"another device", false, SignalStatus::locked(locked1080i), CaptureState::capturing(),
         {"Shown after you use this input", "", Tone::secondary}},
        {"locked", true, SignalStatus::locked(locked1080i), CaptureState::capturing(),
         {"Receiving 1080i59.94", "checkmark.circle.fill", Tone::program}},
        {"no signal while recording", true, SignalStatus::noSignal(), CaptureState::reconnecting(),
         {"No signal", "video.slash.fill", Tone::caution}},
        {"starting", true, SignalStatus::unknown(), CaptureState::starting(), {"Starting recording\u2026", "", Tone::secondary}},
        {"stopped", true, SignalStatus::unknown(), CaptureState::idle(), {"Not recording yet", "", Tone::secondary}},
        {"no signal while idle", true, SignalStatus::noSignal(), CaptureState::idle(), {"Not recording yet", "", Tone::secondary}},
        {"failed", true, SignalStatus::noSignal(), CaptureState::error("x"), {"Not recording yet", "", Tone::secondary}},
    };
    for (const Case& each : cases)
        EXPECT_EQ(Texts::signalStatus(each.same, each.signal, each.capture), each.expected) << each.name;

    EXPECT_EQ(Texts::signalFormat(true, SignalStatus::locked(locked1080i)),
              "1920 \u00D7 1080 \u00B7 Interlaced (upper first) \u00B7 29.97 fps \u00B7 YCbCr 4:2:2 10-bit \u00B7 Rec. 709");
    EXPECT_EQ(Texts::signalFormat(false, SignalStatus::locked(locked1080i)), "\u2014");
    EXPECT_EQ(Texts::signalFormat(true, SignalStatus::noSignal()), "\u2014");
    const std::string film = Texts::signalFormat(true, SignalStatus::locked(pickerFormat(1920, 1080, FrameRate{1001, 24000})));
    EXPECT_NE(film.find(" 23.98 fps "), std::string::npos) << film;
    const std::string whole = Texts::signalFormat(true, SignalStatus::locked(pickerFormat(1280, 720, r50)));
    EXPECT_NE(whole.find(" 50 fps "), std::string::npos) << whole;

    // A published frame duration of zero or less has no rate: the division is never made.
    for (int32_t duration : {0, -1001}) {
        CaptureFormat broken = pickerFormat(1920, 1080, r25);
        broken.frameRate.duration = duration;
        EXPECT_EQ(Texts::signalFormat(true, SignalStatus::locked(broken)),
                  "1920 \u00D7 1080 \u00B7 Progressive \u00B7 \u2014 fps \u00B7 YCbCr 4:2:2 8-bit \u00B7 Rec. 709")
            << duration;
    }
}

TEST(DeviceSelectionTexts, SwitchNoteAndConfirmation) {
    using Kind = StreamState::Kind;
    EXPECT_EQ(Texts::switchNote(true, 30, Kind::offline),
              "Velmorant Vazaro is recording. Switching restarts the recording and the 30 s delay builds again: "
              "Program shows the first recorded frame until then.");
    EXPECT_EQ(Texts::switchNote(true, 7.5, Kind::reconnecting),
              "Velmorant Vazaro is recording. Switching restarts the recording and the 7.5 s delay builds again: "
              "Program and the stream show the first recorded frame until then.");
    EXPECT_EQ(Texts::switchNote(false, 30, Kind::live),
              "Velmorant Vazaro is recording. Switching restarts the recording, and Program and the stream will "
              "freeze for a few seconds.");
    for (Kind stream : {Kind::failed, Kind::offline})
        EXPECT_EQ(Texts::switchNote(false, 30, stream),
                  "Velmorant Vazaro is recording. Switching restarts the recording, and Program will freeze for a few "
                  "seconds.");
    for (Kind stream : {Kind::waiting, Kind::connecting})
        EXPECT_NE(Texts::switchNote(false, 30, stream).find("Program and the stream"), std::string::npos);

    EXPECT_EQ(Texts::switchConfirmMessage(false, 30, ProgramSource::media),
              "Viewers see Program freeze for a few seconds while the recording restarts.");
    EXPECT_EQ(Texts::switchConfirmMessage(true, 30, ProgramSource::live),
              "The 30 s delay builds again from zero, so viewers see Program hold its first frame until it is ready.");
    const std::string media = Texts::switchConfirmMessage(true, 30, ProgramSource::media);
    EXPECT_TRUE(media.ends_with(" Media on Program is replaced by Delay.")) << media;
}

TEST(DeviceSelectionFooterRules, ChangesAndButtons) {
    using Button = DeviceSelectionFooter::Button;
    const CaptureDeviceInfo detecting = device(CaptureManufacturer::blackmagic, "card", {CaptureConnection::sdi}, true);
    const CaptureDeviceInfo fixed = device(CaptureManufacturer::mock, "pattern", {CaptureConnection::virtual_}, false);
    CaptureConfiguration saved;
    saved.connection = CaptureConnection::sdi;
    saved.format = pickerFormat(1920, 1080, r5994);
    saved.autoDetectFormat = true;
    auto footer = [&](const CaptureDeviceInfo* info, std::optional<CaptureDeviceID> engine, bool active) {
        DeviceSelectionFooter value;
        if (info) value.info = *info;
        value.engineDevice = std::move(engine);
        value.captureActive = active;
        value.saved = saved;
        value.connection = saved.connection;
        value.format = saved.format;
        value.autoDetect = saved.autoDetectFormat;
        return value;
    };

    // The same device, connection, format and detection as stored: nothing to change.
    DeviceSelectionFooter same = footer(&detecting, detecting.id, true);
    EXPECT_FALSE(same.hasChanges());
    DeviceSelectionFooter otherFormat = same;
    otherFormat.format = pickerFormat(1280, 720, r5994);
    EXPECT_TRUE(otherFormat.hasChanges());
    DeviceSelectionFooter otherConnection = same;
    otherConnection.connection = CaptureConnection::hdmi;
    EXPECT_TRUE(otherConnection.hasChanges());
    EXPECT_TRUE(footer(&detecting, std::nullopt, true).hasChanges()) << "no device in use";
    EXPECT_TRUE(footer(&detecting, fixed.id, true).hasChanges()) << "another device in use";
    EXPECT_FALSE(footer(nullptr, detecting.id, true).hasChanges()) << "unknown selection";

    // A device that cannot detect formats: detection on compares as off.
    saved.autoDetectFormat = false;
    DeviceSelectionFooter noDetection = footer(&fixed, fixed.id, true);
    noDetection.autoDetect = true;
    EXPECT_FALSE(noDetection.hasChanges());
    EXPECT_FALSE(noDetection.effectiveAutoDetect());

    using View = DeviceSelectionFooter::ViewState;
    const View idle = DeviceSelectionFooter::derive(footer(&detecting, std::nullopt, false));
    EXPECT_EQ(idle, (View{false, {Button::cancel, Button::useWithoutStarting, Button::useAndStart}, Button::useAndStart, true}));
    const View unknown = DeviceSelectionFooter::derive(footer(nullptr, std::nullopt, false));
    EXPECT_FALSE(unknown.useEnabled);
    const View done = DeviceSelectionFooter::derive(noDetection);
    EXPECT_EQ(done, (View{false, {Button::cancel, Button::done}, Button::done, true}));
    const View unknownWhileRecording = DeviceSelectionFooter::derive(footer(nullptr, fixed.id, true));
    EXPECT_EQ(unknownWhileRecording.buttons, (std::vector{Button::cancel, Button::done}));
    otherFormat.saved = same.saved;
    const View switching = DeviceSelectionFooter::derive(otherFormat);
    EXPECT_EQ(switching, (View{true, {Button::cancel, Button::switchInput}, std::nullopt, true}));
}

}  // namespace
}  // namespace velmorant
