#pragma once
// The left monitor of the stage: what the operator is about to put on air or is inspecting,
// never what viewers see. `PreviewMonitorRules::derive` (the model library) works out from plain
// model values what it shows (its mode), its header, picture, tally, slate, header controls and
// what lies over the picture; `PreviewMonitor` is the widget that gathers and applies them.
//
// The media cued in Preview and its player, whether the deck is parked, and the switcher's media
// cue and whether it can switch come from the model; `Extras` can stand in for them (a value set
// there wins) and holds what the model does not publish yet (the replay angles).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "base/Connection.h"
#include "base/Uuid.h"
#include "base/WholeModelFor.h"
#include "control/DeckFocus.h"
#include "media/MediaCue.h"
#include "program/SwitcherState.h"
#include "ui/kit/TallyBadge.h"
#include "ui/stage/model/MonitorChannel.h"
#include "ui/stage/MonitorFrame.h"
#include "ui/stage/model/PreviewMonitorRules.h"

class QHBoxLayout;
class QMenu;
class QToolButton;

namespace velmorant {

class AppSettings;
class Clocks;
class DelayEditsModel;
class EngineModelCalls;
class MediaModel;
class OperatorActions;
class ProgramStatusQueries;
class ReplayActionsModel;
class ScrubHold;
class SwitcherQueries;
class TallyBadgeView;
class VideoSurfaceHost;
struct DeckSectionState;
struct MediaState;
struct OutputsState;
struct ProgramState;
struct RecordingState;
struct ReplayState;
struct StreamingState;
struct SwitchingState;
struct WindowState;

/// What the Preview monitor and the controls over its picture read: the recording, the switcher,
/// the players and the archive, the cued media and its player, the Program state and status,
/// whether Program is on air (`engine`, redrawn on a change of the stream or an output), the
/// focus and the sidebar, the delay edits' emergency, the settings and the clocks; its pictures;
/// the Select Input sheet it opens (`window`); how a replay angle is chosen.
struct PreviewMonitorSources {
    OperatorActions& actions;
    const ProgramStatusQueries& status;
    SwitcherQueries& switcher;
    const EngineModelCalls& engine;
    RecordingState& recording;
    SwitchingState& switching;
    ReplayState& players;
    StreamingState& streaming;
    OutputsState& outputs;
    ProgramState& program;
    MediaState& media;
    DeckSectionState& sections;
    WindowState& window;
    ReplayActionsModel& replay;
    DelayEditsModel& delayEdits;
    MediaModel& mediaModel;
    AppSettings& settings;
    Clocks& clocks;
    MonitorPictures pictures;
    std::function<void(const std::optional<Uuid>& angle)> selectReplayAngle;

    template <class Model>
    static PreviewMonitorSources of(Model& model) {
        return {model,
                model,
                model,
                model,
                model,
                model,
                model,
                model,
                model,
                model,
                model,
                model,
                model,
                model.replayModel,
                model.delayEditsModel,
                model.mediaModel,
                model.settings(),
                model.clocks,
                monitorPictures(model),
                [&model](const std::optional<Uuid>& angle) { model.selectReplayAngle(angle); }};
    }
};

class PreviewMonitor : public QWidget {
public:
    using Inputs = PreviewMonitorInputsFull;
    using Mode = PreviewMonitorRules::Mode;
    using Actions = PreviewMonitorRules::Actions;
    using ViewState = PreviewMonitorRules::ViewState;

    PreviewMonitor(const PreviewMonitorSources& sources, bool compact, bool placeholderPictures,
                   QWidget* parent = nullptr);
    /// The same over a model that is all of those parts (the application's).
    template <class Model>
        requires WholeModelFor<Model, PreviewMonitorSources>
    PreviewMonitor(Model& model, bool compact, bool placeholderPictures, QWidget* parent = nullptr)
        : PreviewMonitor(PreviewMonitorSources::of(model), compact, placeholderPictures, parent) {}
    ~PreviewMonitor() override;

    /// Values that stand in for the model's (set ones win) and those it does not publish yet; a
    /// change redraws.
    struct Extras {
        std::optional<MediaCue> mediaPreviewCue;
        std::optional<Uuid> mediaPreviewAssetID;
        bool mediaPreviewUnplayable = false;
        bool deckIsParked = true;
        bool switcherCanSwitch = false;
        std::optional<SwitcherMediaCue> switcherMediaCue;
        bool hasReplayAngleChoices = false;
        bool operator==(const Extras&) const = default;
    };
    void setExtras(Extras extras);
    const Extras& extras() const { return extras_; }
    /// The model values as the monitor reads them now.
    Inputs inputs() const;
    /// Told after every new reading of those values (what follows the monitor reads `inputs()`).
    Connection connectInputsChanged(std::function<void()> listener) { return inputsChanged_.connect(std::move(listener)); }
    static Inputs inputsFrom(const PreviewMonitorSources& sources, const Extras& extras);

    void setCompact(bool compact);
    /// Adds the monitor's context-menu entries (the confidence monitors' menu); none: no menu.
    void setContextMenuEntries(std::function<void(QMenu&)> entries) { contextEntries_ = std::move(entries); }
    /// The announcer (the deck speech queue unless set).
    void setSpeech(std::function<void(const std::string&)> say) { say_ = std::move(say); }

    const ViewState& viewState() const { return view_; }
    MonitorFrame* frame() const { return frame_; }
    VideoSurfaceHost* surface() const { return surface_; }
    std::optional<DeckFocus> spokenFocus() const { return spokenFocus_; }
    /// The position the scrub bar is dragged to (the media time follows it).
    std::optional<double> scrub() const;
    void setScrub(std::optional<double> scrub);
    ScrubHold& scrubHold() { return *scrub_; }
    /// Times the monitor derived its view state.
    int derivations() const { return derivations_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return frame_->heightForWidth(width); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    /// Shows the "Not on air" note as its icon alone while the header is too narrow for its title.
    void fitNotOnAir();
    int notOnAirTitledWidth_ = 0;
    void modelChanged();
    /// The slate buttons' operations on the model.
    Actions actions();
    void apply(const ViewState& next);
    QWidget* buildTrailing();
    QWidget* buildOverlay();
    void focusChanged();

    PreviewMonitorSources sources_;
    bool compact_;
    bool placeholderPictures_;
    Extras extras_;
    ViewState view_;
    bool applied_ = false;
    MonitorFrame* frame_ = nullptr;
    VideoSurfaceHost* surface_ = nullptr;
    std::optional<DeckFocus> spokenFocus_;
    bool appeared_ = false;
    std::unique_ptr<ScrubHold> scrub_;
    std::optional<Uuid> lastCue_;
    std::function<void(QMenu&)> contextEntries_;
    std::function<void(const std::string&)> say_;
    int derivations_ = 0;
    /// Where the Live picture-in-picture sits: the top leading corner over media, the trailing
    /// end of the chip row at the bottom otherwise.
    QHBoxLayout* pipCorner_ = nullptr;
    QHBoxLayout* chipRow_ = nullptr;
    Signal<> inputsChanged_;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
