/*
 * Computes what the output settings draw and which writes an edit causes, all from values passed
 * in. derive looks up the chosen device first, because the connector and channel choices depend on
 * it, then builds each picker's options and finds the stored value among them. change is the way
 * back: from one edited field it makes the settings to store and says whether the engines must be
 * told. modesKey condenses the device, connector and device count into one comparable text.
 */
#include "ui/settingsviews/model/OutputSettingsRules.h"

#include <type_traits>

namespace velmorant {

namespace {

const QString dotSeparator = QStringLiteral(" \u00B7 ");

}  // namespace

// Empty both when no device is stored and when the stored one is not listed. The option builders
// below treat either case as a device with unknown abilities and restrict nothing.
std::optional<HardwareOutputDevice> OutputSettingsRules::chosenDevice(const std::vector<HardwareOutputDevice>& devices,
                                                                      const std::optional<std::string>& deviceID) {
    if (!deviceID) return std::nullopt;
    for (const auto& device : devices)
        if (device.id == *deviceID) return device;
    return std::nullopt;
}

// Makes sure the stored choice has an entry. With no devices and a stored id the list is "No
// output device found", then "Not connected", and the latter holds the selection.
std::vector<OutputSettingsRules::DeviceOption> OutputSettingsRules::deviceOptions(
    const std::vector<HardwareOutputDevice>& devices, const std::optional<std::string>& deviceID) {
    std::vector<DeviceOption> options;
    // An entry without a value exists only while nothing is listed or nothing is chosen. With
    // devices listed and an id stored, the picker offers no way back to no device.
    if (devices.empty())
        options.push_back({QStringLiteral("No output device found"), std::nullopt});
    else if (!deviceID)
        options.push_back({QStringLiteral("Choose\u2026"), std::nullopt});
    for (const auto& device : devices) options.push_back({QString::fromStdString(device.name), device.id});
    // A stored device that is not listed stays the selection.
    if (deviceID && !chosenDevice(devices, deviceID)) options.push_back({QStringLiteral("Not connected"), deviceID});
    return options;
}

// All three connectors are returned for every device, so their positions never shift; the last
// value of SDI and HDMI says whether the chosen device has that connector.
std::vector<OutputSettingsRules::ConnectorOption> OutputSettingsRules::connectorOptions(
    const std::optional<HardwareOutputDevice>& chosen) {
    return {{QStringLiteral("Automatic"), HardwareOutputConnection::automatic},
            {QStringLiteral("SDI"), HardwareOutputConnection::sdi, !chosen || chosen->hasSDI},
            {QStringLiteral("HDMI"), HardwareOutputConnection::hdmi, !chosen || chosen->hasHDMI}};
}

// Offers the counts the device can carry: a maximum of 2 gives only "2", 8 gives "2" and "8", 12
// gives the same two, and 16 adds "16". An unknown device gets all three.
std::vector<OutputSettingsRules::ChannelOption> OutputSettingsRules::channelOptions(
    const std::optional<HardwareOutputDevice>& chosen) {
    std::vector<ChannelOption> options{{QStringLiteral("2"), 2}};
    if (!chosen || chosen->maxAudioChannels >= 8) {
        options.push_back({QStringLiteral("8"), 8});
        if (!chosen || chosen->maxAudioChannels >= 16) options.push_back({QStringLiteral("16"), 16});
    }
    return options;
}

// The engine's actual format wins; the configured one names the entry while the engine reports
// none.
QString OutputSettingsRules::sameAsProgram(const std::optional<CaptureFormat>& engineFormat,
                                           const CaptureFormat& configured) {
    return QStringLiteral("Same as Program (") +
           QString::fromStdString(engineFormat.value_or(configured).standardName()) + QStringLiteral(")");
}

// The first entry has no mode id, which is how following Program's format is stored; change
// returns modeID to that value for a new device or connector.
std::vector<OutputSettingsRules::FormatOption> OutputSettingsRules::formatOptions(
    const QString& sameAsProgram, const std::vector<HardwareOutputMode>& modes) {
    std::vector<FormatOption> options{{sameAsProgram, std::nullopt}};
    for (const auto& mode : modes) options.push_back({QString::fromStdString(mode.name), mode.modeID});
    return options;
}

// The first entry's value is an empty id, and derive looks up a missing outputDisplayID as exactly
// that.
std::vector<OutputSettingsRules::DisplayOption> OutputSettingsRules::displayOptions(
    const std::vector<DisplayInfo>& displays) {
    std::vector<DisplayOption> options{{QStringLiteral("Any display but this one"), std::string()}};
    for (const auto& display : displays) options.push_back({QString::fromStdString(display.name), display.id});
    return options;
}

// Two keys match when device id, connector and number of devices match; other settings, such as
// tenBit, do not enter. With id "d1" and two devices the key starts with "d1-" and ends in "-2";
// without a device its first part is empty.
std::string OutputSettingsRules::modesKey(const HardwareOutputSettings& hardware, size_t deviceCount) {
    return hardware.deviceID.value_or(std::string()) + "-" + std::string(toString(hardware.connection)) + "-" +
           std::to_string(deviceCount);
}

// `field` is a pointer to the edited member, so one body serves every setting. Nothing is stored
// here: the caller gets complete copies of the settings in `writes`, to be applied in order.
template <class T>
OutputSettingsRules::HardwareChange OutputSettingsRules::change(const HardwareOutputSettings& stored,
                                                                T HardwareOutputSettings::*field, const T& value,
                                                                HardwareOutputStatus::State running) {
    HardwareChange result;
    // Choosing the value already stored yields no writes.
    if (stored.*field == value) return result;
    HardwareOutputSettings next = stored;
    next.*field = value;
    result.writes.push_back(next);
    // A new device or connector starts on Program's format.
    if constexpr (std::is_same_v<T, std::optional<std::string>> || std::is_same_v<T, HardwareOutputConnection>) {
        // Decided by the field's type at compile time, so editing modeID, an optional<uint32_t>,
        // does not clear itself. Example: with mode 7 stored, a new device gives a first write
        // with that device and mode 7, then a second with the device and no mode.
        next.modeID.reset();
        result.writes.push_back(next);
    }
    // Off and not running: nothing to stop and no failure to clear.
    result.tellsEngines = next.enabled || running != HardwareOutputStatus::State::off;
    // Switching a running output off still tells the engines: `enabled` is already false in
    // `next`, but the running state is not off.
    return result;
}

// The template's body is visible only in this file, so each field type used elsewhere needs an
// instantiation here; without it, such a call would not link.
template OutputSettingsRules::HardwareChange OutputSettingsRules::change(const HardwareOutputSettings&,
                                                                         bool HardwareOutputSettings::*, const bool&,
                                                                         HardwareOutputStatus::State);
template OutputSettingsRules::HardwareChange OutputSettingsRules::change(
    const HardwareOutputSettings&, std::optional<std::string> HardwareOutputSettings::*,
    const std::optional<std::string>&, HardwareOutputStatus::State);
template OutputSettingsRules::HardwareChange OutputSettingsRules::change(
    const HardwareOutputSettings&, HardwareOutputConnection HardwareOutputSettings::*, const HardwareOutputConnection&,
    HardwareOutputStatus::State);
template OutputSettingsRules::HardwareChange OutputSettingsRules::change(
    const HardwareOutputSettings&, std::optional<uint32_t> HardwareOutputSettings::*, const std::optional<uint32_t>&,
    HardwareOutputStatus::State);
template OutputSettingsRules::HardwareChange OutputSettingsRules::change(const HardwareOutputSettings&,
                                                                         int64_t HardwareOutputSettings::*,
                                                                         const int64_t&, HardwareOutputStatus::State);

// Failed fills only the failure text, running only the status and frame lines, and off leaves all
// of them at their defaults.
OutputSettingsRules::HardwareStatusRows OutputSettingsRules::hardwareStatus(const HardwareOutputStatus& status) {
    HardwareStatusRows rows;
    switch (status.state) {
        case HardwareOutputStatus::State::off: break;
        case HardwareOutputStatus::State::failed: rows.failure = QString::fromStdString(status.failure); break;
        case HardwareOutputStatus::State::running:
            rows.running = true;
            rows.status = QStringLiteral("Playing ") + QString::fromStdString(status.modeName);
            // The reference part is left out when the status has none. Mode "1080p25" with
            // reference "Locked" reads "Playing 1080p25 · Reference locked".
            if (!status.reference.empty())
                rows.status +=
                    dotSeparator + QStringLiteral("Reference ") + QString::fromStdString(status.reference).toLower();
            rows.frames = QStringLiteral("Late ") + QString::number(status.framesLate) + dotSeparator +
                          QStringLiteral("Dropped ") + QString::number(status.framesDropped) + dotSeparator +
                          QStringLiteral("Clock corrections ") + QString::number(status.driftCorrections);
            break;
    }
    return rows;
}

// Builds the options before their indexes, since each index is a position in the very list the
// view carries.
OutputSettingsRules::ViewState OutputSettingsRules::derive(const Inputs& in) {
    ViewState view;
    const HardwareOutputSettings& hardware = in.hardware;
    const auto chosen = chosenDevice(in.devices, hardware.deviceID);
    view.hardwareOn = hardware.enabled;
    view.devices = deviceOptions(in.devices, hardware.deviceID);
    // Gives the position of the first option with the stored value, or -1 when no option has it:
    // 16 stored channels on a device limited to 8 give -1.
    auto indexOf = [](const auto& options, const auto& value) {
        for (size_t i = 0; i < options.size(); ++i)
            if (options[i].value == value) return int(i);
        return -1;
    };
    // Never -1, because deviceOptions adds an entry for an unset device and for one that is not
    // listed.
    view.device = indexOf(view.devices, hardware.deviceID);
    view.connectors = connectorOptions(chosen);
    view.connector = indexOf(view.connectors, hardware.connection);
    view.formats = formatOptions(sameAsProgram(in.engineFormat, in.configuredFormat), in.modes);
    view.format = indexOf(view.formats, hardware.modeID);
    view.tenBit = hardware.tenBit;
    view.channels = channelOptions(chosen);
    view.channel = indexOf(view.channels, hardware.audioChannels);
    view.status = hardwareStatus(in.status);
    view.displays = displayOptions(in.displays);
    // A missing display id becomes the empty text and so selects index 0, "Any display but this
    // one".
    view.display = indexOf(view.displays, in.outputDisplayID.value_or(std::string()));
    view.showOutputWindow = in.showOutputWindow;
    view.recordProgram = in.recordProgram;
    // While a capture is active the switch is locked, and the help text says why instead of
    // describing the switch.
    view.recordProgramEnabled = !in.captureActive;
    view.recordProgramHelp = in.captureActive
                                 ? QStringLiteral("Stop recording to change where and how Velmorant Vazaro records.")
                                 : QStringLiteral("Record Program. Writes Program as it aired beside each recording.");
    return view;
}

}  // namespace velmorant
