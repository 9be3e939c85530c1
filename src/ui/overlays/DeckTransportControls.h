#pragma once
// The replay transport under the mouse: step back, shuttle reverse, play or pause, shuttle
// forward, step forward as one joined group, then the speed pop-up. Each press is a deck verb on
// the model, which drives the replay in Vazaro focus and the review player in Edit focus. The
// row is absent while media is cued in Preview and disabled until something is recorded.
#include <array>
#include <functional>
#include <vector>

#include <QComboBox>
#include <QToolButton>
#include <QWidget>

#include "base/Connection.h"
#include "base/WholeModelFor.h"
#include "replay/ReplaySpeed.h"

namespace velmorant {

class FootageQueries;
class OperatorActions;
class ProgramStatusQueries;
class ReplayActionsModel;
struct DeckSectionState;
struct MediaState;
struct RecordingState;
struct ReplayState;

/// What the transport reads and acts through: the deck verbs, the deck's speed and play state,
/// whether something is recorded, and what it follows (the replay and review players, the
/// deck's focus and sidebar, the recording, the open archive, the media cue); and the model's
/// Alt-key hook, which a step sets for its own press.
struct DeckTransportSources {
    OperatorActions& actions;
    const ProgramStatusQueries& status;
    const FootageQueries& footage;
    ReplayState& replay;
    DeckSectionState& sections;
    RecordingState& recording;
    MediaState& media;
    ReplayActionsModel& replayModel;
    std::function<bool()>& altKeyHeld;

    template <class Model>
    static DeckTransportSources of(Model& model) {
        return {model, model, model, model, model, model, model, model.replayModel, model.altKeyHeld};
    }
};

/// The playback speed pop-up: the ten speeds, fastest reverse first, chosen by index.
class TransportSpeedPicker final : public QComboBox {
public:
    /// `actions` sets the deck's speed; `speed` reads it.
    TransportSpeedPicker(OperatorActions& actions, std::function<ReplaySpeed()> speed, QWidget* parent = nullptr);
    /// Shows the model's speed.
    void refresh();

private:
    OperatorActions& actions_;
    std::function<ReplaySpeed()> speed_;
    bool refreshing_ = false;
};

class DeckTransportControls final : public QWidget {
public:
    enum Control { stepBack, shuttleReverse, playPause, shuttleForward, stepForward };
    DeckTransportControls(const DeckTransportSources& sources, bool compact, QWidget* parent = nullptr);
    template <class Model>
        requires WholeModelFor<Model, DeckTransportSources>
    DeckTransportControls(Model& model, bool compact, QWidget* parent = nullptr)
        : DeckTransportControls(DeckTransportSources::of(model), compact, parent) {}

    void setCompact(bool compact);
    bool compact() const { return compact_; }
    QToolButton* button(Control control) const { return buttons_[control]; }
    TransportSpeedPicker* speedPicker() const { return speed_; }
    /// The controls shown now, left to right (the pop-up last).
    std::vector<QWidget*> shownControls() const;
    /// Reads the model again.
    void refresh();

private:
    void step(int64_t frames, bool altHeld);
    /// The symbols in the primary ink of the appearance the row is drawn in.
    void paintSymbols();

    const DeckTransportSources sources_;
    bool compact_;
    QWidget* group_ = nullptr;
    std::array<QToolButton*, 5> buttons_{};
    TransportSpeedPicker* speed_ = nullptr;
    bool playing_ = false;
    bool hiddenForCue_ = false;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
