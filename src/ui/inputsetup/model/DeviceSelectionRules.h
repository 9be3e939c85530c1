#pragma once
// The input picker's rules as plain functions over values copied from the model: the sheet's
// state and how a selection configures a device, the texts of the list, the detail and the
// footer, and which buttons the footer shows. No widgets and no model objects, so tables of
// cases test them directly.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/SheetRequests.h"
#include "capture/CaptureConfiguration.h"
#include "capture/CaptureDeviceID.h"
#include "capture/CaptureDeviceInfo.h"
#include "capture/CaptureFormat.h"
#include "capture/CaptureManufacturer.h"
#include "capture/CaptureState.h"
#include "capture/ProviderAvailability.h"
#include "capture/RecordingCodec.h"
#include "capture/SignalStatus.h"
#include "program/ProgramSource.h"
#include "streaming/StreamState.h"

namespace velmorant {

/// The five recording settings as they were when the picker was shown.
struct RecordingSettingsRecord {
    std::filesystem::path root;
    RecordingCodec codec = RecordingCodec::proRes422;
    double buffer = 0;
    bool program = false;
    bool whole = false;
    bool operator==(const RecordingSettingsRecord&) const = default;
};

/// What the selection rules ask of the device registry.
struct DeviceRegistryLookup {
    /// The registry's description of a device; none when it does not list it.
    std::function<std::optional<CaptureDeviceInfo>(const CaptureDeviceID&)> info;
    /// The live device's formats on a connection; none when there is no live device.
    std::function<std::optional<std::vector<CaptureFormat>>(const CaptureDeviceID&, CaptureConnection)> formats;
    /// The format last chosen for the test source.
    CaptureFormat mockFormat;
};

/// The picker's state for one presentation, with its start values.
struct DeviceSelectionState {
    std::optional<CaptureDeviceID> selectedID;
    std::optional<CaptureDeviceID> configuredID;
    CaptureConnection connection = CaptureConnection::sdi;
    CaptureFormat format = startFormat();
    bool autoDetect = true;
    std::vector<CaptureFormat> formats;
    std::string networkURL;
    std::optional<SRTInputSheetRequest> srtRequest;
    int networkFocusRequest = 0;
    std::optional<CaptureDeviceID> pendingNetworkID;
    bool confirmSwitch = false;
    std::optional<RecordingSettingsRecord> recordingBefore;

    /// 1920 × 1080 progressive at 59.94, 8-bit 4:2:2, Rec. 709.
    static CaptureFormat startFormat();

    /// Makes `info` the device being configured, from its own description.
    void select(const CaptureDeviceInfo& info, const DeviceRegistryLookup& registry);
    /// Fills `formats` for `info` on the current connection and keeps `format` when offered,
    /// else picks the preferred one.
    void reloadFormats(const CaptureDeviceInfo& info, const DeviceRegistryLookup& registry);
    /// Selects the device in use and puts back what is saved for the main input.
    void preselect(const std::optional<CaptureDeviceID>& engineDevice, const CaptureConfiguration& saved,
                   const DeviceRegistryLookup& registry);
    /// The list's selection changed to `id`: configures a listed device that is not the
    /// configured one; a vanished device keeps the selection and configures nothing.
    void setSelectedID(const std::optional<CaptureDeviceID>& id, const DeviceRegistryLookup& registry);
    /// The network device the registry lists changed: selected only when it is the expected one.
    void networkDeviceChanged(const std::optional<CaptureDeviceID>& networkDeviceID, const DeviceRegistryLookup& registry);
};

/// `formats` when it has any, else the common formats.
std::vector<CaptureFormat> offeredFormats(std::optional<std::vector<CaptureFormat>> live);
/// The format to choose from `formats` when `current` is not among them: the test source's
/// format, then 1080 at 59.94 in 8-bit 4:2:2, then the first. `formats` is not empty.
CaptureFormat preferredFormat(const std::vector<CaptureFormat>& formats, const CaptureFormat& mockFormat);

/// Both IDs present and naming the same device.
bool sameDevice(const std::optional<CaptureDeviceID>& a, const std::optional<CaptureDeviceID>& b);

namespace DeviceSelectionTexts {

// ---- The device list.
/// The group titles in the list ("Blackmagic Design", …, "Test Sources (no camera needed)").
std::string groupTitle(CaptureManufacturer manufacturer);
/// The row symbol of a device.
std::string rowSymbol(const CaptureDeviceID& id);
/// "model · bus · SDI, HDMI".
std::string detailLine(const CaptureDeviceInfo& info);
/// The name, with ". In use now." while the engine uses it.
std::string rowToolTip(const CaptureDeviceInfo& info, bool inUse);
/// Whether an empty group shows a note (never for network, NDI and SRT).
bool showsEmptyNote(CaptureManufacturer manufacturer, bool empty);
std::string emptyNote(CaptureManufacturer manufacturer,
                      const std::map<CaptureManufacturer, ProviderAvailability>& availability);

/// What the NDI group shows after its sources.
struct NDIRows {
    /// The status line while discovery runs and nothing is found; empty: none.
    std::string status;
    /// The explanation and "Look for NDI Sources" while discovery is off.
    bool offersDiscovery = false;
    bool operator==(const NDIRows&) const = default;
};
NDIRows ndiRows(bool empty, bool discoveryOn, const std::map<CaptureManufacturer, ProviderAvailability>& availability);
inline constexpr const char* ndiExplanation =
    "Sources from other apps and devices on this network: cameras, vMix, OBS, TriCaster, another computer.";

/// "DeckLink API: 12.4 · SDK 16.0", or "not installed" in place of the version.
std::string deckLinkStrip(bool driverAvailable, const std::string& installedVersion, const std::string& sdkVersion);
std::string ajaStrip(const std::map<CaptureManufacturer, ProviderAvailability>& availability);

// ---- The detail pane.
std::string manufacturerText(CaptureManufacturer manufacturer);
std::string scanText(ScanMode mode);
std::string colorspaceText(VideoColorspace colorspace);
/// The format picker's entry name: the standard name, with the size in brackets when the
/// picture is not 16:9 within 8 pixels.
std::string formatName(const CaptureFormat& format);
/// "Embedded · up to 16 channels · 48 kHz", or "None".
std::string audioText(int64_t maxAudioChannels);
std::string detailFooter(bool supportsDetection, bool autoDetect);

/// The content of the signal's "Status" row.
struct SignalStatusContent {
    enum class Tone { secondary, program, caution };
    std::string text;
    /// A symbol beside the text; empty: plain text.
    std::string symbol;
    Tone tone = Tone::secondary;
    bool operator==(const SignalStatusContent&) const = default;
};
SignalStatusContent signalStatus(bool sameDeviceAsEngine, const SignalStatus& signal, const CaptureState& captureState);
/// "1920 × 1080 · Interlaced (upper first) · 29.97 fps · YCbCr 4:2:2 10-bit · Rec. 709", or "—".
std::string signalFormat(bool sameDeviceAsEngine, const SignalStatus& signal);

// ---- The footer.
std::string switchNote(bool delayEnabled, double delaySeconds, StreamState::Kind stream);
std::string switchConfirmMessage(bool delayEnabled, double delaySeconds, ProgramSource programSource);

}  // namespace DeviceSelectionTexts

/// The footer's inputs, copied from the model and the sheet.
struct DeviceSelectionFooter {
    enum class Button { cancel, useWithoutStarting, useAndStart, done, switchInput };

    /// The registry's description of the selected device; none when nothing listed is selected.
    std::optional<CaptureDeviceInfo> info;
    std::optional<CaptureDeviceID> engineDevice;
    bool captureActive = false;
    CaptureConfiguration saved;
    CaptureConnection connection = CaptureConnection::sdi;
    CaptureFormat format;
    bool autoDetect = false;

    /// Whether applying would change the main input.
    bool hasChanges() const;
    /// The detection flag that is stored: chosen and supported.
    bool effectiveAutoDetect() const { return autoDetect && info && info->supportsFormatDetection; }

    struct ViewState {
        bool showsNote = false;
        /// After "Cancel", in order.
        std::vector<Button> buttons;
        /// The button Return presses; none: no default.
        std::optional<Button> defaultButton;
        /// "Use Without Starting" and "Use and Start Recording" can be pressed.
        bool useEnabled = false;
        bool operator==(const ViewState&) const = default;
    };
    static ViewState derive(const DeviceSelectionFooter& footer);
};

}  // namespace velmorant
