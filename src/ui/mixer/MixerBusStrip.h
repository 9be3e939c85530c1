#pragma once
// The mixer's output strips. `MixerBusStrip` is one bus: the master (Program's level, and a mute
// that silences Program on every output) or bus A or B (own level, mute and output device).
// `MixerMonitorStrip` is the headphones: what the operator hears on this computer, never aired.
// Both read the stored settings and the model's parts they show, and write through the operator
// actions; they keep only what they last drew, and only their meters redraw for level changes.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QWidget>

#include "audio/AudioBus.h"
#include "audio/AudioMixerSettings.h"
#include "audio/StereoMeter.h"
#include "base/Connection.h"
#include "ui/mixer/MixerAccessibility.h"
#include "ui/mixer/model/MixerStripRules.h"

class QLabel;
class QMenu;
class QPushButton;

namespace velmorant {

class ModelMonitorOutputChooser;

class AppSettings;
class AudioDevices;
class DelayEditsModel;
class MediaModel;
class MixerFaderView;
class MixerKnobView;
class MixerLevelLabel;
class MixerMenuButton;
class MixerMeterView;
class MixerSquareButton;
class MixerStripTitle;
class OperatorActions;
class SwitcherQueries;
struct MediaState;
struct SwitchingState;

class MixerBusStrip : public QWidget, public AccessibleValueSource {
public:
    /// The master's mute is `edits.programMuted`; `read` is the bus's level now; `devices` lists
    /// the outputs a bus can play on (none: only "No Output"); `openSettings` is the master's
    /// link to the application's settings.
    MixerBusStrip(OperatorActions& actions, AppSettings& settings, DelayEditsModel& edits,
                  std::function<StereoMeter::Reading()> read, AudioBus bus, bool compact,
                  std::shared_ptr<const AudioDevices> devices, std::function<void()> onCollapse,
                  std::function<void()> openSettings, QWidget* parent = nullptr);
    ~MixerBusStrip() override;

    AudioBus bus() const { return bus_; }
    void setCompact(bool compact);
    /// The bus's stored level in dB, and its write (clamped by the model; the buses keep their
    /// mute and device).
    double level() const;
    void setLevel(double dB);
    const MixerBusStripRules::ViewState& view() const { return view_; }

    MixerStripTitle* title() const { return title_; }
    QLabel* destinationLabel() const { return destination_; }
    MixerFaderView* fader() const { return fader_; }
    MixerMeterView* meter() const { return meter_; }
    MixerLevelLabel* levelLabel() const { return level_; }
    MixerSquareButton* muteButton() const { return mute_; }
    /// The master's link to the settings; none on buses A and B.
    MixerSquareButton* settingsLink() const { return settingsLink_; }
    /// The output device menu of bus A or B; none on the master.
    MixerMenuButton* outputButton() const { return output_; }
    /// Fills the output menu from the device list as it is now.
    void fillOutputMenu();
    QMenu* contextMenu();

    QAccessible::Role accessibleRole() const override { return QAccessible::Grouping; }
    QString accessibleValueText() const override { return {}; }
    bool accessibleChildrenShown() const override { return true; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void refresh();
    AudioBusOutput output() const;
    std::optional<std::string> deviceName(const std::optional<std::string>& uid) const;

    OperatorActions& actions_;
    AppSettings& settings_;
    DelayEditsModel& edits_;
    AudioBus bus_;
    bool compact_;
    std::shared_ptr<const AudioDevices> devices_;
    std::function<void()> onCollapse_;
    std::function<void()> openSettings_;
    std::optional<MixerBusStripRules::Inputs> inputs_;
    MixerBusStripRules::ViewState view_;

    MixerStripTitle* title_ = nullptr;
    QLabel* destination_ = nullptr;
    QWidget* outputControl_ = nullptr;
    MixerSquareButton* settingsLink_ = nullptr;
    MixerMenuButton* output_ = nullptr;
    MixerSquareButton* mute_ = nullptr;
    MixerFaderView* fader_ = nullptr;
    MixerMeterView* meter_ = nullptr;
    MixerLevelLabel* level_ = nullptr;
    QWidget* spacer_ = nullptr;
    QMenu* menu_ = nullptr;
    std::vector<Connection> connections_;
};

class MixerMonitorStrip : public QWidget, public AccessibleValueSource {
public:
    /// `devices` lists the outputs the headphones can play on (none: the system's default only).
    /// The switcher, the media preview's cue and the solo inputs decide whether a solo is on.
    MixerMonitorStrip(OperatorActions& actions, AppSettings& settings, SwitcherQueries& queries,
                      SwitchingState& switching, MediaState& media, MediaModel& mediaModel, bool compact,
                      std::shared_ptr<const AudioDevices> devices, QWidget* parent = nullptr);
    ~MixerMonitorStrip() override;

    void setCompact(bool compact);
    const MixerMonitorStripRules::ViewState& view() const { return view_; }
    /// The name of the output the headphones play on now.
    std::string outputName() const;

    QLabel* notOnAirLabel() const { return notOnAir_; }
    MixerSquareButton* listenButton() const { return listen_; }
    MixerMenuButton* outputButton() const { return output_; }
    MixerKnobView* knob() const { return knob_; }
    QLabel* volumeLabel() const { return volume_; }
    QPushButton* clearSoloButton() const { return clearSolo_; }
    /// Fills the "Listen on" menu from the device list as it is now.
    void fillOutputMenu();

    QAccessible::Role accessibleRole() const override { return QAccessible::Grouping; }
    QString accessibleValueText() const override { return {}; }
    bool accessibleChildrenShown() const override { return true; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    OperatorActions& actions_;
    AppSettings& settings_;
    SwitcherQueries& queries_;
    bool compact_;
    std::shared_ptr<const AudioDevices> devices_;
    std::unique_ptr<ModelMonitorOutputChooser> chooser_;
    std::optional<MixerMonitorStripRules::Inputs> inputs_;
    MixerMonitorStripRules::ViewState view_;

    QLabel* notOnAir_ = nullptr;
    MixerSquareButton* listen_ = nullptr;
    MixerMenuButton* output_ = nullptr;
    MixerKnobView* knob_ = nullptr;
    QLabel* volume_ = nullptr;
    QPushButton* clearSolo_ = nullptr;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
