#pragma once
// The Audio page: how new inputs join the mix (automatic mixing, the buses they feed, their
// delay), whether Fade to Black fades the sound, the input meters, the output devices of buses A
// and B, the meters' channel count and the operator's monitoring. The device list is read afresh
// each time the page shows and whenever the mixer setting changes; the page does not watch the
// system's devices itself. The bus output pickers' entries are AudioSettingsRules.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QWidget>

#include "audio/AudioBus.h"
#include "audio/AudioDevices.h"
#include "base/Connection.h"
#include "ui/settingsviews/model/AudioSettingsRules.h"

class QCheckBox;
class QSlider;
class QToolButton;

namespace velmorant {

class AppSettings;
class NumberRow;
class OperatorActions;
struct AudioBusOutput;
template <class T>
class SettingsPicker;

class AudioSettings : public QWidget {
public:
    /// The channel counts the meters offer, in order.
    static const std::vector<int64_t>& meterChannelChoices();

    /// The stored device can be found and its name read.
    static bool connected(const AudioDevices* devices, const std::string& uid);

    /// Stores a bus's output in the mixer setting and tells the engines (the model's).
    using SetBusOutput = std::function<void(AudioBus bus, const AudioBusOutput& output)>;

    /// `devices` lists the system's outputs (none: only "No output" and a stored device's
    /// "Not connected" are offered).
    AudioSettings(OperatorActions& actions, AppSettings& settings, SetBusOutput setBusOutput,
                  std::shared_ptr<const AudioDevices> devices, QWidget* parent = nullptr);
    ~AudioSettings() override;

    QCheckBox* toggle(const QString& title) const;
    QToolButton* busButton(AudioBus bus) const;
    NumberRow* delayRow() const { return delay_; }
    SettingsPicker<std::string>* outputPicker(AudioBus bus) const;
    SettingsPicker<int64_t>* meterPicker() const { return meters_; }
    QSlider* volumeSlider() const { return volume_; }

    /// The slider's steps over the volume's 0 … 1.
    static constexpr int volumeSteps = 1000;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void refreshOutputs();
    void pickOutput(AudioBus bus, const std::string& value);

    OperatorActions& actions_;
    AppSettings& settings_;
    SetBusOutput setBusOutput_;
    std::shared_ptr<const AudioDevices> devices_;
    QCheckBox *follow_, *fade_, *inputMeters_, *monitor_;
    QToolButton *master_, *a_, *b_;
    NumberRow* delay_;
    QWidget *busARow_, *busBRow_;
    SettingsPicker<std::string> *busA_ = nullptr, *busB_ = nullptr;
    SettingsPicker<int64_t>* meters_;
    QSlider* volume_;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
