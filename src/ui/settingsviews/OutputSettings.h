#pragma once
// The Outputs page: Program on a playout card, over NDI, in the Output Window on a display and
// recorded as Program.mov. Every control writes the settings at once; a change that concerns a
// running output is handed to the engines, which re-read the settings. Each showing asks the
// engines for a fresh list of playout devices, which they publish in the model; the page keeps
// only the modes of the chosen device and connector, asked off the main thread and dropped when
// the device, connector or device list changed while they were asked.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "app/OutputStatus.h"
#include "base/Connection.h"
#include "capture/CaptureFormat.h"
#include "devices/outputs/HardwareOutputDevice.h"
#include "devices/outputs/HardwareOutputMode.h"
#include "devices/outputs/HardwareOutputSettings.h"
#include "ui/outputs/model/ScreenDirectory.h"
#include "ui/settingsviews/SettingsPageEnvironment.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace velmorant {

class AppState;
class CautionText;
class NDIOutputSection;
class SerialQueue;
class SettingsGroup;

class OutputSettings : public QWidget {
public:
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

    OutputSettings(AppState& state, const SettingsPageEnvironment& environment, QWidget* parent = nullptr);
    ~OutputSettings() override;

    QCheckBox* hardwareToggle() const { return hardwareOn_; }
    QComboBox* devicePicker() const { return device_; }
    QComboBox* connectorPicker() const { return connector_; }
    QComboBox* formatPicker() const { return format_; }
    QCheckBox* tenBitToggle() const { return tenBit_; }
    QComboBox* channelPicker() const { return channels_; }
    CautionText* hardwareFailure() const { return failure_; }
    QLabel* hardwareStatusText() const { return statusText_; }
    QLabel* hardwareFramesText() const { return framesText_; }
    NDIOutputSection* ndiSection() const { return ndi_; }
    QComboBox* displayPicker() const { return display_; }
    QCheckBox* outputWindowToggle() const { return showWindow_; }
    QCheckBox* recordProgramToggle() const { return recordProgram_; }
    const std::vector<HardwareOutputMode>& modes() const { return modes_; }
    /// How often the page changed its widgets.
    int applied() const { return applied_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    template <class T>
    void setHardware(T HardwareOutputSettings::*field, const T& value);
    void chooseDisplay(const std::string& id);
    void refreshDevices();
    void loadModes();
    SerialQueue& queue();
    void update();
    void apply(const ViewState& view);

    AppState& state_;
    SettingsPageEnvironment environment_;
    std::shared_ptr<ScreenDirectory> screens_;

    QCheckBox *hardwareOn_, *tenBit_, *showWindow_, *recordProgram_;
    QComboBox *device_, *connector_, *format_, *channels_, *display_;
    SettingsGroup* hardwareGroup_;
    CautionText* failure_;
    QLabel *statusText_, *framesText_;
    NDIOutputSection* ndi_;

    std::vector<HardwareOutputMode> modes_;
    /// The key the modes were last asked for; answers for another are stale.
    std::optional<std::string> modesKey_;
    std::unique_ptr<SerialQueue> queue_;
    /// Lets answers from the queue find the page while it lives.
    std::shared_ptr<OutputSettings*> alive_;

    std::optional<ViewState> shown_;
    int applied_ = 0;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
