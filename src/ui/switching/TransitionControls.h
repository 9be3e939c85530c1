#pragma once
// The switching controls beside the Preview monitor, top to bottom: Cut, Auto (the programmed
// transition), the transition-and-length menu, the T-bar and fade to black. The host builds
// them in the form that fits its height (with the T-bar and the menu, the menu only, or
// neither); the compact deck hides the T-bar whatever the form. They act only through the
// model, and read the model and the settings again whenever one of them changes.
#include <memory>
#include <vector>

#include <QWidget>

#include "base/Connection.h"
#include "base/WholeModelFor.h"
#include "ui/switching/model/TransitionRules.h"

class QMenu;
class QPushButton;
class QToolButton;

namespace velmorant {

class AppSettings;
class DelayEditsModel;
class EnginePresence;
class FadeToBlackButton;
class OperatorActions;
class ProgramStatusQueries;
class ReplayActionsModel;
class StreamsModel;
class SwitcherQueries;
class TBar;
struct DeckSectionState;
struct MediaState;
struct ProgramState;
struct RecordingState;
struct ReplayState;
struct StreamingState;
struct SwitchingState;

/// What the controls read, follow and act on: the operator's actions (Cut, Auto, the T-bar),
/// Take's and the switcher's answers, the states and components whose changes refresh them, and
/// the settings of the transition.
struct TransitionControlsSources {
    OperatorActions& actions;
    const ProgramStatusQueries& status;
    const SwitcherQueries& switcherQueries;
    EnginePresence& engines;
    SwitchingState& switching;
    RecordingState& recording;
    ProgramState& program;
    ReplayState& replay;
    MediaState& media;
    StreamingState& streaming;
    DeckSectionState& sections;
    StreamsModel& streams;
    ReplayActionsModel& replayModel;
    DelayEditsModel& edits;
    AppSettings& settings;

    template <class Model>
    static TransitionControlsSources of(Model& model) {
        return {model, model, model, model, model, model, model, model, model, model, model,
                model.streamsModel, model.replayModel, model.delayEditsModel, model.settings()};
    }
};

class TransitionControls : public QWidget {
public:
    TransitionControls(const TransitionControlsSources& sources, bool showsTBar, bool showsLength,
                       QWidget* parent = nullptr);
    /// The same over the application's model, which is all of those parts.
    template <class Model>
        requires WholeModelFor<Model, TransitionControlsSources>
    TransitionControls(Model& model, bool showsTBar, bool showsLength, QWidget* parent = nullptr)
        : TransitionControls(TransitionControlsSources::of(model), showsTBar, showsLength, parent) {}
    ~TransitionControls() override;

    /// Lengths in the menu, in seconds.
    static const std::vector<double>& durations() { return TransitionRules::durations(); }
    /// A length as text ("1 s", "0.25 s").
    static std::string label(double seconds) { return TransitionRules::label(seconds); }

    void setCompact(bool compact);
    bool showsTBar() const { return showsTBar_; }
    bool showsLength() const { return showsLength_; }
    /// What the model says now, as the controls show it.
    TransitionControlsInputs inputs() const;
    const TransitionControlsState& viewState() const { return shown_; }

    QPushButton* cutButton() const { return cut_; }
    QPushButton* autoButton() const { return auto_; }
    QToolButton* lengthButton() const { return length_; }
    /// The menu of the length button, rebuilt each time it is about to show.
    QMenu* lengthMenu() const { return menu_; }
    /// Fills the menu from the settings now (as it is before it shows).
    void rebuildMenu();
    TBar* tbar() const { return tbar_; }
    FadeToBlackButton* fadeToBlack() const { return ftb_; }

private:
    void scheduleRefresh();
    void refresh();

    TransitionControlsSources sources_;
    bool showsTBar_, showsLength_;
    bool compact_ = false;
    bool refreshQueued_ = false;
    TransitionControlsState shown_;
    QPushButton* cut_;
    QPushButton* auto_;
    QToolButton* length_ = nullptr;
    QMenu* menu_ = nullptr;
    TBar* tbar_ = nullptr;
    FadeToBlackButton* ftb_;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
