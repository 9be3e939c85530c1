/*
 * Holds the input picker's selection state and derives its texts and footer buttons from plain
 * values. Choosing a device flows through setSelectedID to select, which takes defaults from the
 * device's description and calls reloadFormats to rebuild the format list and settle on an offered
 * format. preselect runs the same path, then lays the saved configuration over it. The state keeps
 * two IDs: the selected one follows the list, while the configured one names the device that
 * connection, format and detection belong to. The text functions and DeviceSelectionFooter keep no
 * state and work only from what they are passed.
 */
#include "ui/inputsetup/model/DeviceSelectionRules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "capture/CaptureConnection.h"
#include "format/UIFormat.h"

namespace velmorant {

// Serves both as the initial format of a new state and as the last resort of preferredFormat when
// the list is empty.
CaptureFormat DeviceSelectionState::startFormat() {
    CaptureFormat format;
    format.width = 1920;
    format.height = 1080;
    // The frame duration comes first and the timescale second: 60000 / 1001 is about 59.94 frames
    // per second.
    format.frameRate = FrameRate{1001, 60000};
    format.scanMode = ScanMode::progressive;
    format.pixelFormat = CapturePixelFormat::yuv422_8bit;
    format.colorspace = VideoColorspace::rec709;
    return format;
}

// The connection has to be set before reloadFormats, which asks the registry for the formats on
// that connection. The previous device's format is not reset here, so it carries over when the new
// device offers exactly the same one. A device that lists no inputs is configured as SDI.
void DeviceSelectionState::select(const CaptureDeviceInfo& info, const DeviceRegistryLookup& registry) {
    configuredID = info.id;
    selectedID = info.id;
    connection = info.inputs.empty() ? CaptureConnection::sdi : info.inputs.front();
    autoDetect = info.supportsFormatDetection;
    reloadFormats(info, registry);
}

// An unset formats callback counts as no live device, so the list becomes the common formats. A
// format survives only if an equal entry is in the new list; otherwise it is replaced, which keeps
// the chosen format among those offered.
void DeviceSelectionState::reloadFormats(const CaptureDeviceInfo& info, const DeviceRegistryLookup& registry) {
    formats = offeredFormats(registry.formats ? registry.formats(info.id, connection) : std::nullopt);
    if (std::find(formats.begin(), formats.end(), format) != formats.end()) return;
    format = preferredFormat(formats, registry.mockFormat);
}

// Leaves the state untouched when no device is in use, the lookup is unset or the registry does
// not list the device.
void DeviceSelectionState::preselect(const std::optional<CaptureDeviceID>& engineDevice,
                                     const CaptureConfiguration& saved, const DeviceRegistryLookup& registry) {
    if (!engineDevice || !registry.info) return;
    const std::optional<CaptureDeviceInfo> info = registry.info(*engineDevice);
    if (!info) return;
    // select comes first because it overwrites connection, detection and format with the device's
    // defaults; the saved values would be lost if they were applied before it.
    select(*info, registry);
    connection = saved.connection;
    // The list built by select was for the device's first input, so it is rebuilt for the saved
    // connection.
    reloadFormats(*info, registry);
    autoDetect = saved.autoDetectFormat;
    // Applied after the last reload, which may itself change the format. A saved format that is
    // not offered is dropped and the choice made by reloadFormats stands.
    if (std::find(formats.begin(), formats.end(), saved.format) != formats.end()) format = saved.format;
}

// Updates the selected ID first, then decides whether to configure. With A configured, clearing
// the selection and picking A again returns early, so changes made to its connection or format
// survive. Picking B and then A runs select both times and starts A from its defaults again.
void DeviceSelectionState::setSelectedID(const std::optional<CaptureDeviceID>& id, const DeviceRegistryLookup& registry) {
    if (selectedID == id) return;
    selectedID = id;
    // Cleared: the detail goes empty while the configured device keeps its values.
    if (!id || sameDevice(id, configuredID)) return;
    if (!registry.info) return;
    // A device that went away between drawing and the click keeps the selection, nothing else.
    if (const std::optional<CaptureDeviceInfo> info = registry.info(*id)) select(*info, registry);
}

// The expected ID is used once: it is cleared before selecting, so a later report of the same
// device does not pull the selection back to it. Reports of other devices leave the expectation in
// place.
void DeviceSelectionState::networkDeviceChanged(const std::optional<CaptureDeviceID>& networkDeviceID,
                                                const DeviceRegistryLookup& registry) {
    if (!networkDeviceID || !sameDevice(networkDeviceID, pendingNetworkID)) return;
    pendingNetworkID.reset();
    setSelectedID(networkDeviceID, registry);
}

// An empty live list is treated like a missing one, so the picker has the common formats to offer
// instead of nothing.
std::vector<CaptureFormat> offeredFormats(std::optional<std::vector<CaptureFormat>> live) {
    if (!live || live->empty()) return CaptureFormat::commonFormats();
    return std::move(*live);
}

// The test source's format is looked for in whatever list is passed, not just for the test source
// itself.
CaptureFormat preferredFormat(const std::vector<CaptureFormat>& formats, const CaptureFormat& mockFormat) {
    if (const auto found = std::find(formats.begin(), formats.end(), mockFormat); found != formats.end()) return *found;
    // Width, scan mode and colorspace are not compared, so among several matches the first in list
    // order wins.
    const auto hd = std::find_if(formats.begin(), formats.end(), [](const CaptureFormat& format) {
        return format.height == 1080 && format.frameRate == FrameRate{1001, 60000} &&
               format.pixelFormat == CapturePixelFormat::yuv422_8bit;
    });
    if (hd != formats.end()) return *hd;
    return formats.empty() ? DeviceSelectionState::startFormat() : formats.front();
}

// Two empty IDs do not count as the same device, unlike with the plain comparison of optionals,
// where they are equal.
bool sameDevice(const std::optional<CaptureDeviceID>& a, const std::optional<CaptureDeviceID>& b) {
    return a && b && *a == *b;
}

namespace DeviceSelectionTexts {

namespace {

// The pointer refers into the caller's map and is valid only while that entry exists; null means
// the family was not reported.
const ProviderAvailability* availabilityOf(CaptureManufacturer manufacturer,
                                           const std::map<CaptureManufacturer, ProviderAvailability>& availability) {
    const auto found = availability.find(manufacturer);
    return found == availability.end() ? nullptr : &found->second;
}

/// The reason of an unavailable family; none when available or not reported.
std::optional<std::string> unavailableReason(CaptureManufacturer manufacturer,
                                             const std::map<CaptureManufacturer, ProviderAvailability>& availability) {
    const ProviderAvailability* entry = availabilityOf(manufacturer, availability);
    if (!entry || entry->isAvailable()) return std::nullopt;
    return entry->reason();
}

}  // namespace

std::string groupTitle(CaptureManufacturer manufacturer) {
    switch (manufacturer) {
        case CaptureManufacturer::blackmagic: return "Blackmagic Design";
        case CaptureManufacturer::aja: return "AJA";
        case CaptureManufacturer::usb: return "USB Video";
        case CaptureManufacturer::network: return "Network Stream";
        case CaptureManufacturer::ndi: return "NDI\u00AE";
        case CaptureManufacturer::srt: return "SRT";
        case CaptureManufacturer::mock: return "Test Sources (no camera needed)";
    }
    // Reached only by a value outside the cases above. With no default case, compilers can warn
    // here when an enumerator is added.
    return {};
}

std::string rowSymbol(const CaptureDeviceID& id) {
    switch (id.manufacturer) {
        case CaptureManufacturer::blackmagic: return "pcimodule";
        case CaptureManufacturer::aja: return "cable.connector";
        case CaptureManufacturer::usb: return "cable.connector.horizontal";
        case CaptureManufacturer::network: return "globe";
        case CaptureManufacturer::ndi: return "network";
        case CaptureManufacturer::srt: return "antenna.radiowaves.left.and.right";
        // The test family has two symbols, told apart by the persistent ID: the sample file gets
        // the film, any other source the waveform.
        case CaptureManufacturer::mock: return id.persistentID == "sample-file" ? "film" : "waveform.path";
    }
    return {};
}

std::string detailLine(const CaptureDeviceInfo& info) {
    std::string connections;
    for (CaptureConnection connection : info.inputs) {
        if (!connections.empty()) connections += ", ";
        connections += label(connection);
    }
    return info.modelName + " \u00B7 " + info.busName + " \u00B7 " + connections;
}

std::string rowToolTip(const CaptureDeviceInfo& info, bool inUse) {
    return inUse ? info.name + ". In use now." : info.name;
}

// The NDI group gets its own status line from ndiRows when it is empty.
bool showsEmptyNote(CaptureManufacturer manufacturer, bool empty) {
    if (!empty) return false;
    return manufacturer == CaptureManufacturer::blackmagic || manufacturer == CaptureManufacturer::aja ||
           manufacturer == CaptureManufacturer::usb || manufacturer == CaptureManufacturer::mock;
}

std::string emptyNote(CaptureManufacturer manufacturer,
                      const std::map<CaptureManufacturer, ProviderAvailability>& availability) {
    const std::optional<std::string> reason = unavailableReason(manufacturer, availability);
    // This family's own reason is replaced by an installation hint, so the test must come before
    // the general one that shows the reason as reported.
    if (reason && manufacturer == CaptureManufacturer::blackmagic)
        return "Install Blackmagic Desktop Video to use DeckLink and UltraStudio.";
    if (reason) return *reason;
    return "No devices found.";
}

// With discovery off, the offer is shown whether or not sources are listed, and the status stays
// empty. With discovery on and sources present, neither is set and nothing follows the list.
NDIRows ndiRows(bool empty, bool discoveryOn, const std::map<CaptureManufacturer, ProviderAvailability>& availability) {
    NDIRows rows;
    if (!discoveryOn) {
        rows.offersDiscovery = true;
        return rows;
    }
    if (empty)
        rows.status = unavailableReason(CaptureManufacturer::ndi, availability)
                          .value_or("Looking for NDI sources on this network\u2026");
    return rows;
}

std::string deckLinkStrip(bool driverAvailable, const std::string& installedVersion, const std::string& sdkVersion) {
    return "DeckLink API: " + (driverAvailable ? installedVersion : std::string("not installed")) + " \u00B7 SDK " +
           sdkVersion;
}

// A family that was not reported reads the same as an available one, because unavailableReason
// returns nothing for both.
std::string ajaStrip(const std::map<CaptureManufacturer, ProviderAvailability>& availability) {
    return "AJA: " + unavailableReason(CaptureManufacturer::aja, availability)
                         .value_or("U-TAP over USB (UVC); KONA, Io and Corvid through AJA Desktop Software");
}

std::string manufacturerText(CaptureManufacturer manufacturer) {
    switch (manufacturer) {
        case CaptureManufacturer::blackmagic: return "Blackmagic Design";
        case CaptureManufacturer::aja: return "AJA";
        case CaptureManufacturer::usb: return "USB capture and cameras";
        case CaptureManufacturer::network: return "Network";
        case CaptureManufacturer::ndi: return "NDI\u00AE";
        case CaptureManufacturer::srt: return "SRT";
        case CaptureManufacturer::mock: return "Test source";
    }
    return {};
}

std::string scanText(ScanMode mode) {
    switch (mode) {
        case ScanMode::progressive: return "Progressive";
        case ScanMode::interlacedUpperFieldFirst: return "Interlaced (upper first)";
        case ScanMode::interlacedLowerFieldFirst: return "Interlaced (lower first)";
        case ScanMode::progressiveSegmentedFrame: return "PsF";
    }
    return {};
}

std::string colorspaceText(VideoColorspace colorspace) {
    switch (colorspace) {
        case VideoColorspace::rec601: return "Rec. 601";
        case VideoColorspace::rec709: return "Rec. 709";
        case VideoColorspace::rec2020: return "Rec. 2020";
    }
    return {};
}

std::string formatName(const CaptureFormat& format) {
    std::string name = format.standardName();
    // Whole-number arithmetic, truncating toward zero, as the picker has always compared.
    const int64_t wide = format.height * 16 / 9;
    // The difference is signed, hence the absolute value: both narrower and wider pictures get
    // their size. 1920 × 1080 matches exactly and shows the name alone; 720 × 486 is compared with
    // 864, differs by 144 and gets "(720 × 486)".
    if (std::llabs(format.width - wide) > 8) name += fmt::format(" ({} \u00D7 {})", format.width, format.height);
    return name;
}

std::string audioText(int64_t maxAudioChannels) {
    if (maxAudioChannels < 1) return "None";
    return fmt::format("Embedded \u00B7 up to {} channels \u00B7 48 kHz", maxAudioChannels);
}

std::string detailFooter(bool supportsDetection, bool autoDetect) {
    // Tested first, so a detection flag left on for a device that cannot detect has no effect on
    // the text.
    if (!supportsDetection) return "This device can't detect formats. Choose the one the camera or switcher sends.";
    if (autoDetect)
        return "Velmorant Vazaro follows the camera's format; the starting format is used until the signal is detected.";
    return "Velmorant Vazaro records exactly this format. Choose the one the camera or switcher sends.";
}

// The order ranks the cases: the signal is described only for the device the engine uses, a locked
// format wins over the capture state, and a missing signal is a caution only while capture is
// active.
SignalStatusContent signalStatus(bool sameDeviceAsEngine, const SignalStatus& signal, const CaptureState& captureState) {
    using Tone = SignalStatusContent::Tone;
    if (!sameDeviceAsEngine) return {"Shown after you use this input", {}, Tone::secondary};
    if (signal.isLocked() && signal.format())
        return {"Receiving " + signal.format()->standardName(), "checkmark.circle.fill", Tone::program};
    if (signal.kind() == SignalStatus::Kind::noSignal && captureState.isActive())
        return {"No signal", "video.slash.fill", Tone::caution};
    if (captureState.kind() == CaptureState::Kind::starting) return {"Starting recording\u2026", {}, Tone::secondary};
    return {"Not recording yet", {}, Tone::secondary};
}

std::string signalFormat(bool sameDeviceAsEngine, const SignalStatus& signal) {
    const std::string none = "\u2014";
    // Also guards the dereference below, since a locked signal may come without a format.
    if (!sameDeviceAsEngine || !signal.isLocked() || !signal.format()) return none;
    const CaptureFormat& format = *signal.format();
    // A published rate with a frame duration (or timescale) of zero or less has no rate to show.
    std::string rate = none;
    if (format.frameRate.duration > 0 && format.frameRate.timescale > 0) {
        const double fps = double(format.frameRate.timescale) / double(format.frameRate.duration);
        const double whole = std::round(fps);
        // Rates within 0.0005 of a whole number lose their decimals: 60000 / 1000 shows "60",
        // while 60000 / 1001 shows "59.94" and 24000 / 1001 shows "23.98".
        rate = std::abs(fps - whole) <= 0.0005 ? fmt::format("{:.0f}", whole) : fmt::format("{:.2f}", fps);
    }
    return fmt::format("{} \u00D7 {} \u00B7 {} \u00B7 {} fps \u00B7 {} \u00B7 {}", format.width, format.height,
                       scanText(format.scanMode), rate, label(format.pixelFormat), colorspaceText(format.colorspace));
}

std::string switchNote(bool delayEnabled, double delaySeconds, StreamState::Kind stream) {
    using Kind = StreamState::Kind;
    // Connecting, waiting and reconnecting count as streaming too, so the stream is mentioned
    // before it is live and while it is interrupted.
    const bool streaming = stream == Kind::live || stream == Kind::reconnecting || stream == Kind::waiting ||
                           stream == Kind::connecting;
    const std::string audience = streaming ? "Program and the stream" : "Program";
    // Agrees with the audience, which is plural when the stream is named. The text without delay
    // needs no such choice, as "will freeze" fits both.
    const std::string verb = streaming ? "show" : "shows";
    if (delayEnabled)
        return "Velmorant Vazaro is recording. Switching restarts the recording and the " + UIFormat::delay(delaySeconds) +
               " delay builds again: " + audience + " " + verb + " the first recorded frame until then.";
    return "Velmorant Vazaro is recording. Switching restarts the recording, and " + audience +
           " will freeze for a few seconds.";
}

std::string switchConfirmMessage(bool delayEnabled, double delaySeconds, ProgramSource programSource) {
    if (!delayEnabled) return "Viewers see Program freeze for a few seconds while the recording restarts.";
    std::string message = "The " + UIFormat::delay(delaySeconds) +
                          " delay builds again from zero, so viewers see Program hold its first frame until it is ready.";
    // Reached only with the delay on; without it the message has already been returned and media
    // is not mentioned.
    if (programSource == ProgramSource::media) message += " Media on Program is replaced by Delay.";
    return message;
}

}  // namespace DeviceSelectionTexts

bool DeviceSelectionFooter::hasChanges() const {
    if (!info) return false;
    // Also true when the engine has no device, because sameDevice never matches an empty ID.
    if (!sameDevice(engineDevice, info->id)) return true;
    // Compares the effective detection flag, not the raw one: on a device without detection, a
    // chosen true against a saved false is no change.
    return connection != saved.connection || format != saved.format || effectiveAutoDetect() != saved.autoDetectFormat;
}

// Capture state is decided first, so changes matter only while capture is active. Without a
// described device hasChanges is false, which leads to the "done" buttons.
DeviceSelectionFooter::ViewState DeviceSelectionFooter::derive(const DeviceSelectionFooter& footer) {
    ViewState view;
    view.useEnabled = footer.info.has_value();
    if (!footer.captureActive) {
        view.buttons = {Button::cancel, Button::useWithoutStarting, Button::useAndStart};
        view.defaultButton = Button::useAndStart;
        return view;
    }
    // The default button stays unset here, so Return does not trigger a switch that interrupts the
    // recording.
    if (footer.hasChanges()) {
        view.showsNote = true;
        view.buttons = {Button::cancel, Button::switchInput};
        return view;
    }
    view.buttons = {Button::cancel, Button::done};
    view.defaultButton = Button::done;
    return view;
}

}  // namespace velmorant
