#pragma once
// The small dark panel beside the stage monitors: Program's stereo level with the Program mute
// toggle on the left; the live input's channel levels with a dB scale, channel numbers and the
// headphone control ("Listen to Program", or the yellow solo button while a solo is on) on the
// right. It listens to the model's mute, solo, listen, channel and delay values and restyles
// only what changed; the level bars move on their own refresh without repainting the panel.
// Its only own state is "deck.meters.showAll", toggled from its right-click menu.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QWidget>

#include "base/Connection.h"
#include "base/WholeModelFor.h"
#include "ui/mixer/model/AudioMetersPanelRules.h"
#include "ui/mixer/MixerAccessibility.h"

class QLabel;
class QMenu;

namespace velmorant {

class AppSettings;
class AudioDevices;
class DelayEditsModel;
class KeepsFocusAcrossRestyle;
class LevelMeterView;
class MediaModel;
class Meters;
class ModelMonitorOutputChooser;
class MonitorOutputChooser;
class OperatorActions;
class SwitcherQueries;
struct MediaState;
struct RecordingState;
struct SwitchingState;

/// What the panel reads and drives: the solo it clears and describes, the level stores, the
/// Program mute, the settings it shows and toggles, and the states whose changes may start or
/// end a solo (the switcher, the media preview's cue, the solo inputs) or name the audio format.
struct AudioMetersPanelSources {
    OperatorActions& actions;
    const SwitcherQueries& switcher;
    SwitchingState& switching;
    RecordingState& recording;
    MediaState& media;
    MediaModel& mediaModel;
    DelayEditsModel& edits;
    Meters& meters;
    AppSettings& settings;

    template <class Model>
    static AudioMetersPanelSources of(Model& model) {
        return {model, model, model, model, model, model.mediaModel, model.delayEditsModel, model.meters,
                model.settings()};
    }
};

/// An icon-only toggle of the panel: tinted and filled while prominent, bordered while plain.
class PanelToggle : public QAbstractButton {
public:
    explicit PanelToggle(QWidget* parent = nullptr);
    void setLook(std::string symbol, QColor symbolColour, bool prominent, QColor tint);
    bool prominent() const { return prominent_; }
    QSize sizeHint() const override { return {26, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    QColor symbolColour_;
    bool prominent_ = false;
    QColor tint_;
};

class AudioMetersPanel : public QWidget, public AccessibleValueSource {
public:
    static constexpr const char* showAllKey = "deck.meters.showAll";
    static constexpr const char* programMeterHelp = "Program audio: what viewers hear, after the delay, on every output.";

    /// How many input bars show, by the channels that carried signal and the configured count.
    static int visibleChannelCount(const Meters& meters, const AppSettings& settings, bool showAll);
    static std::string help(const AppSettings& settings);

    AudioMetersPanel(const AudioMetersPanelSources& sources, bool compact, QWidget* parent = nullptr);
    /// The same over a model that is all of those parts (the application's).
    template <class Model>
        requires WholeModelFor<Model, AudioMetersPanelSources>
    AudioMetersPanel(Model& model, bool compact, QWidget* parent = nullptr)
        : AudioMetersPanel(AudioMetersPanelSources::of(model), compact, parent) {}
    ~AudioMetersPanel() override;

    /// Where the headphone menu lists and chooses outputs. A panel starts with the system's
    /// output list (`AudioMixerView::systemOutputDevices`) and the model's headphone choice;
    /// without a list the menu is empty and the output is named "this computer's output".
    void setHeadphoneOutputs(std::shared_ptr<const AudioDevices> devices, MonitorOutputChooser* chooser);

    bool showAll() const;
    void setShowAll(bool on);
    /// The right-click menu ("Show All Channels"), built afresh.
    std::unique_ptr<QMenu> makeMenu();
    /// The headphone control's right-click menu, built afresh.
    std::unique_ptr<QMenu> makeListenMenu();

    QLabel* programLabel() const { return programLabel_; }
    QLabel* inputLabel() const { return inputLabel_; }
    QWidget* programMeter() const { return programMeter_; }
    PanelToggle* muteToggle() const { return muteToggle_; }
    QWidget* inputMeter() const { return inputMeter_; }
    PanelToggle* listenToggle() const { return listenToggle_; }
    QAbstractButton* soloButton() const { return soloButton_; }
    /// The input bars' layout as last placed.
    const AudioMetersPanelRules::InputLayout& inputLayout() const { return inputLayout_; }
    int visibleChannels() const { return channels_; }
    int paintCount() const { return paintCount_; }

    QAccessible::Role accessibleRole() const override { return QAccessible::Grouping; }
    QString accessibleValueText() const override;
    bool accessibleChildrenShown() const override { return true; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    class InputBars;

    void applyMute();
    void applyHeadphones();
    void applyHelp();
    void applyChannels();
    void place();
    std::string monitorOutputName() const;

    AudioMetersPanelSources sources_;
    bool compact_;
    bool snapshot_;
    std::shared_ptr<const AudioDevices> devices_;
    std::unique_ptr<ModelMonitorOutputChooser> modelChooser_;
    MonitorOutputChooser* chooser_ = nullptr;
    // The output's name in the help follows devices coming and going.
    Connection devicesWatch_;

    QLabel* programLabel_;
    QWidget* programMeter_;
    PanelToggle* muteToggle_;
    QLabel* inputLabel_;
    InputBars* inputBars_;
    QWidget* inputMeter_;
    PanelToggle* listenToggle_;
    QAbstractButton* soloButton_;
    KeepsFocusAcrossRestyle* muteFocus_;
    KeepsFocusAcrossRestyle* listenFocus_;

    int channels_ = 2;
    AudioMetersPanelRules::InputLayout inputLayout_;
    std::optional<AudioMetersPanelRules::Mute> shownMute_;
    std::optional<AudioMetersPanelRules::Headphones> shownHeadphones_;
    int paintCount_ = 0;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
