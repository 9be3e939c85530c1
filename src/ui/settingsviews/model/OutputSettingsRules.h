#pragma once
// The Outputs page's rules: the pickers' options and selections, the status rows of the
// hardware output and what a change of one hardware field stores and tells the engines, from
// the settings', the engines' and the displays' values.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "app/OutputStatus.h"
#include "capture/CaptureFormat.h"
#include "devices/outputs/HardwareOutputDevice.h"
#include "devices/outputs/HardwareOutputMode.h"
#include "devices/outputs/HardwareOutputSettings.h"
#include "ui/outputs/model/ScreenDirectory.h"

namespace velmorant {

struct OutputSettingsRules {
    /// One entry of a picker: its label, whether it can be chosen, and what it stands for.
    template <class T>
    struct Option {
        QString label;
        T value;
        bool enabled = true;
        bool operator==(const Option&) const = default;
    };
    using DeviceOption = Option<std::optional<std::string>>;
    using ConnectorOption = Option<HardwareOutputConnection>;
    using FormatOption = Option<std::optional<uint32_t>>;
    using ChannelOption = Option<int64_t>;
    using DisplayOption = Option<std::string>;

    /// The first listed device with `deviceID`; none without one or when it is not listed.
    static std::optional<HardwareOutputDevice> chosenDevice(const std::vector<HardwareOutputDevice>& devices,
                                                            const std::optional<std::string>& deviceID);
    /// "No output device found" (empty list) or "Choose…" (nothing stored), the devices, then
    /// "Not connected" for a stored device that is not listed.
    static std::vector<DeviceOption> deviceOptions(const std::vector<HardwareOutputDevice>& devices,
                                                   const std::optional<std::string>& deviceID);
    /// Automatic, SDI, HDMI; SDI and HDMI disabled where the chosen device lacks them.
    static std::vector<ConnectorOption> connectorOptions(const std::optional<HardwareOutputDevice>& chosen);
    /// 2; 2 and 8; or 2, 8 and 16, by the chosen device's channels (all three without one).
    static std::vector<ChannelOption> channelOptions(const std::optional<HardwareOutputDevice>& chosen);
    /// "Same as Program (1080i59.94)": the engine's format when it published one, else the
    /// configured input format.
    static QString sameAsProgram(const std::optional<CaptureFormat>& engineFormat, const CaptureFormat& configured);
    static std::vector<FormatOption> formatOptions(const QString& sameAsProgram,
                                                   const std::vector<HardwareOutputMode>& modes);
    /// "Any display but this one", then each display by name, standing for its identifier.
    static std::vector<DisplayOption> displayOptions(const std::vector<DisplayInfo>& displays);
    /// What the modes are asked for: "<deviceID>-<connection>-<device count>".
    static std::string modesKey(const HardwareOutputSettings& hardware, size_t deviceCount);

    /// What a change of one hardware field does: the values to store, in order (none when the
    /// value is the stored one), and whether the engines are told.
    struct HardwareChange {
        std::vector<HardwareOutputSettings> writes;
        bool tellsEngines = false;
    };
    template <class T>
    static HardwareChange change(const HardwareOutputSettings& stored, T HardwareOutputSettings::*field, const T& value,
                                 HardwareOutputStatus::State running);

    /// The rows under the hardware controls: nothing, the failure as a caution line, or the
    /// "Status" and "Frames" rows of a running output.
    struct HardwareStatusRows {
        bool running = false;
        /// Empty: no caution line.
        QString failure;
        QString status, frames;
        bool operator==(const HardwareStatusRows&) const = default;
    };
    static HardwareStatusRows hardwareStatus(const HardwareOutputStatus& status);

    struct Inputs {
        HardwareOutputSettings hardware;
        std::vector<HardwareOutputDevice> devices;
        std::vector<HardwareOutputMode> modes;
        std::optional<CaptureFormat> engineFormat;
        CaptureFormat configuredFormat;
        HardwareOutputStatus status;
        std::vector<DisplayInfo> displays;
        std::optional<std::string> outputDisplayID;
        bool showOutputWindow = false;
        bool recordProgram = true;
        bool captureActive = false;
    };
    struct ViewState {
        bool hardwareOn = false;
        std::vector<DeviceOption> devices;
        int device = -1;
        std::vector<ConnectorOption> connectors;
        int connector = -1;
        std::vector<FormatOption> formats;
        int format = -1;
        bool tenBit = false;
        std::vector<ChannelOption> channels;
        int channel = -1;
        HardwareStatusRows status;
        std::vector<DisplayOption> displays;
        int display = -1;
        bool showOutputWindow = false;
        bool recordProgram = true;
        bool recordProgramEnabled = true;
        QString recordProgramHelp;
        bool operator==(const ViewState&) const = default;
    };
    static ViewState derive(const Inputs& in);
};

}  // namespace velmorant
