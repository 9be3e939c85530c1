#pragma once
// The Outputs page: Program on a playout card, over NDI, in the Output Window on a display and
// recorded as Program.mov. Every control writes the settings at once; a change that concerns a
// running output is handed to the engines, which re-read the settings. Each showing asks the
// engines for a fresh list of playout devices, which they publish in the model; the page keeps
// only the modes of the chosen device and connector, asked off the main thread and dropped when
// the device, connector or device list changed while they were asked. What the controls show
// and what a change stores are OutputSettingsRules.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "base/Connection.h"
#include "devices/outputs/HardwareOutputMode.h"
#include "devices/outputs/HardwareOutputSettings.h"
#include "ui/outputs/model/ScreenDirectory.h"
#include "ui/settingsviews/SettingsPageEnvironment.h"
#include "ui/settingsviews/model/OutputSettingsRules.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace velmorant {

class AppSettings;
class EnginePresence;
class CautionText;
class NDIOutputSection;
class OperatorActions;
struct OutputsState;
struct RecordingState;
class SerialQueue;
class SettingsGroup;

class OutputSettings : public QWidget {
public:
    /// `engines` tells whether the engines are there (the playout modes are asked of them).
    OutputSettings(OperatorActions& actions, AppSettings& settings, OutputsState& outputs, RecordingState& recording,
                   EnginePresence& engines, const SettingsPageEnvironment& environment,
                   QWidget* parent = nullptr);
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
    void apply(const OutputSettingsRules::ViewState& view);

    OperatorActions& actions_;
    AppSettings& settings_;
    OutputsState& outputs_;
    RecordingState& recording_;
    EnginePresence& engines_;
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

    std::optional<OutputSettingsRules::ViewState> shown_;
    int applied_ = 0;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
