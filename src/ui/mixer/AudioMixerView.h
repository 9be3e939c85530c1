#pragma once
// The operator's audio mixer, docked beside the deck or as the content of its own window: a
// header (collapse, compact strips, dock or window, hide), the input strips (each one full or
// collapsed), the narrow collapsed column with Program's meter and mute, and the audio settings
// sheet of an input. Where it is shown, whether it is collapsed or compact, and which strips are
// collapsed live under the "audioMixer…" keys of the defaults store, shared by both hosts: each
// host follows every write of those keys, whoever made it. Only the meters redraw for level
// changes; the container rebuilds its strips only when the inputs, the buses shown or a stored
// key change.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include <QPointer>
#include <QWidget>

#include "audio/AudioBus.h"
#include "audio/StereoMeter.h"
#include "base/Connection.h"
#include "base/Uuid.h"
#include "base/WholeModelFor.h"
#include "ui/mixer/model/AudioSettingsRules.h"

class QFrame;
class QHBoxLayout;
class QLabel;
class QMenu;
class QScrollArea;
class QTimer;
class QToolButton;

namespace velmorant {

class AppSettings;
class AudioDevices;
class AudioInputSettingsView;
class CollapsedMixerStrip;
class DelayEditsModel;
class EnginePresence;
class MediaModel;
class Meters;
class MixerBusStrip;
class MixerMonitorStrip;
class MixerInputStrip;
class MixerMeterView;
class MixerSquareButton;
class OperatorActions;
class ProgramStatusQueries;
class SwitcherQueries;
struct MediaState;
struct RecordingState;
struct SwitchingState;

/// What the mixer and the strips, column and sheet it makes read and drive: the actions, the
/// switcher, engine and media states, the engines' coming and going, the switcher's queries and
/// meters, whether Live is on air, the media model (solo), the Program mute, Program's level
/// store and the settings with their defaults store.
struct AudioMixerSources {
    OperatorActions& actions;
    SwitchingState& switching;
    RecordingState& recording;
    MediaState& media;
    EnginePresence& engines;
    SwitcherQueries& switcher;
    const ProgramStatusQueries& status;
    MediaModel& mediaModel;
    DelayEditsModel& edits;
    Meters& meters;
    AppSettings& settings;

    template <class Model>
    static AudioMixerSources of(Model& model) {
        return {model, model, model, model, model, model, model, model.mediaModel, model.delayEditsModel,
                model.meters, model.settings()};
    }
};

class AudioMixerView : public QWidget {
public:
    /// What the host does for the mixer: open and close the "audio-mixer" window, and open the
    /// application's settings (the master strip's link; nothing without it).
    struct Hooks {
        std::function<void()> openWindow;
        std::function<void()> closeWindow;
        std::function<void()> openSettingsWindow;
    };
    struct Launch {
        std::vector<std::string> arguments;
        bool snapshotRun = false;
        /// How long after coming on screen the launch argument opens the sheet.
        int settingsCheckDelayMs = 8000;
    };
    /// The process's arguments and run mode.
    static Launch currentLaunch();

    AudioMixerView(const AudioMixerSources& sources, bool inWindow, Hooks hooks, Launch launch,
                   QWidget* parent = nullptr);
    AudioMixerView(const AudioMixerSources& sources, bool inWindow, Hooks hooks, QWidget* parent = nullptr)
        : AudioMixerView(sources, inWindow, std::move(hooks), currentLaunch(), parent) {}
    /// The same over a model that is all of those parts (the application's).
    template <class Model>
        requires WholeModelFor<Model, AudioMixerSources>
    AudioMixerView(Model& model, bool inWindow, Hooks hooks, Launch launch, QWidget* parent = nullptr)
        : AudioMixerView(AudioMixerSources::of(model), inWindow, std::move(hooks), std::move(launch), parent) {}
    template <class Model>
        requires WholeModelFor<Model, AudioMixerSources>
    AudioMixerView(Model& model, bool inWindow, Hooks hooks, QWidget* parent = nullptr)
        : AudioMixerView(AudioMixerSources::of(model), inWindow, std::move(hooks), currentLaunch(), parent) {}
    ~AudioMixerView() override;

    /// The system's output devices that every mixer made afterwards lists (the application sets
    /// them once at launch and keeps them while mixers exist; without them the output menus
    /// offer only "No Output" and the system's default output).
    static void setSystemOutputs(std::shared_ptr<const AudioDevices> devices);
    /// The system's outputs while the application keeps them; none otherwise.
    static std::shared_ptr<const AudioDevices> systemOutputDevices();
    /// This mixer's output devices instead (tests); its strips are made again.
    void setOutputDevices(std::shared_ptr<const AudioDevices> devices);

    bool inWindow() const { return inWindow_; }
    /// Reads the stored keys again and redraws what they decide (after another host wrote them).
    void reloadKeys();

    // The stored keys as this view reads them.
    std::string placement() const;
    bool collapsed() const;
    bool compactKey() const;
    std::string collapsedStripsRaw() const;
    /// Compact by the key or by the strips area's height.
    bool effectiveCompact() const;

    /// Collapses or expands one strip (an input's upper-case UUID text or a bus letter).
    void toggleStrip(const std::string& id);
    /// Opens the audio settings sheet of `input` on `page`.
    void openSettings(const Uuid& input, AudioInputSettingsPage page);
    AudioInputSettingsView* settingsSheet() const;

    QToolButton* titleButton() const { return title_; }
    QToolButton* compactButton() const { return compactButton_; }
    QToolButton* windowButton() const { return windowButton_; }
    QToolButton* hideButton() const { return hideButton_; }
    QLabel* infoSymbol() const { return info_; }
    QWidget* collapsedColumn() const { return column_; }
    QToolButton* expandButton() const { return expand_; }
    QLabel* collapsedSymbol() const { return collapsedSymbol_; }
    /// The line between the Monitor and Inputs sections.
    QFrame* inputsDivider() const { return divider_; }
    MixerSquareButton* programMuteButton() const { return programMute_; }
    MixerMeterView* programMeter() const { return programMeter_; }
    QLabel* emptyText() const { return empty_; }
    QScrollArea* stripsArea() const { return scroll_; }
    MixerInputStrip* inputStrip(const Uuid& id) const;
    CollapsedMixerStrip* collapsedStrip(const Uuid& id) const;
    MixerBusStrip* busStrip(AudioBus bus) const;
    CollapsedMixerStrip* collapsedBusStrip(AudioBus bus) const;
    MixerMonitorStrip* monitorStrip() const { return monitor_; }
    /// The section titles, left to right: "OUTPUTS", "MONITOR", "INPUTS".
    std::vector<QLabel*> sectionTitles() const { return titles_; }
    QMenu* stripsMenu();
    bool settingsCheckPending() const;
    int paintCount() const { return paintCount_; }

    /// An input's strip id: its UUID text in upper case.
    static std::string stripID(const Uuid& id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void store(const char* key, nlohmann::json value);
    void applyKeys();
    void applyHeader();
    void rebuildStrips();
    void rebuildOutputs(bool compact);
    /// A bus strip's level now (Program's for the master).
    StereoMeter::Reading busReading(AudioBus bus) const;
    void rebuildInputs(bool compact);
    /// The tally and heard flag of collapsed strips, which change without a rebuild.
    void applyCollapsedContent();
    /// Takes a strip out of its row; it goes once the event that asked for this has ended.
    void retire(QWidget* strip);
    void fitContent(bool compact);
    void applyProgramMute();
    void startSettingsCheck();
    /// The mixer's window is closing: a stored "window" becomes "hidden".
    void windowClosing();

    AudioMixerSources sources_;
    bool inWindow_;
    Hooks hooks_;
    Launch launch_;

    QWidget* root_ = nullptr;
    QWidget* expanded_ = nullptr;
    QToolButton* title_ = nullptr;
    QLabel* info_ = nullptr;
    QToolButton* compactButton_ = nullptr;
    QToolButton* windowButton_ = nullptr;
    QToolButton* hideButton_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    std::shared_ptr<const AudioDevices> devices_;
    std::vector<QLabel*> titles_;
    QHBoxLayout* outputsRow_ = nullptr;
    QHBoxLayout* inputsRow_ = nullptr;
    QLabel* empty_ = nullptr;
    MixerMonitorStrip* monitor_ = nullptr;
    std::map<AudioBus, MixerBusStrip*> busStrips_;
    std::map<AudioBus, CollapsedMixerStrip*> collapsedBusStrips_;
    std::map<Uuid, MixerInputStrip*> strips_;
    std::map<Uuid, CollapsedMixerStrip*> collapsedStrips_;
    std::optional<std::vector<AudioBus>> builtBuses_;
    std::optional<std::vector<Uuid>> builtFor_;
    std::string builtCollapsed_;
    std::optional<bool> builtCompact_;

    QWidget* column_ = nullptr;
    QToolButton* expand_ = nullptr;
    QLabel* collapsedSymbol_ = nullptr;
    QFrame* divider_ = nullptr;
    MixerMeterView* programMeter_ = nullptr;
    MixerSquareButton* programMute_ = nullptr;

    QPointer<AudioInputSettingsView> sheet_;
    QMenu* menu_ = nullptr;
    QTimer* settingsCheck_ = nullptr;
    std::optional<AudioInputSettingsPage> settingsCheckPage_;
    int paintCount_ = 0;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
