#pragma once
// The sheet before going live. Without a destination to stream to (and no stream under way) it
// sends the operator to the stream setup; otherwise it says what viewers will see, which input
// and stream settings go out, what is wrong right now, and, while the delay still builds, what
// goes out until it is ready. Only its Go Live button starts the stream. A warning that should
// stop the operator demotes the button to "Go Live Anyway", which Return does not press.
// Every value follows the model while the sheet is open; the one state of its own is the
// operator's building choice, lost when the sheet closes.
#include <optional>
#include <string>
#include <vector>

#include <QDialog>

#include "base/Connection.h"
#include "ui/golive/model/GoLiveConfirmation.h"

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

namespace velmorant {

class AppSettings;
class Clocks;
class HoldingChooserMenu;
class MediaModel;
class MediaQueries;
class OperatorActions;
class ProgramStatusQueries;
class StreamsModel;
struct DeckSectionState;
struct MediaState;
struct ProgramState;
struct RecordingState;
struct StreamingState;

/// What the sheet reads and acts on: the stream, the recording, Program and its delay, the
/// media player, the holding media and its chooser, the pending Program source, the sidebar,
/// the delay settings and the clocks the build grows with.
struct GoLiveSheetSources {
    OperatorActions& actions;
    const ProgramStatusQueries& status;
    /// The holding queries look the library up afresh; they do not change the model.
    MediaQueries& mediaQueries;
    StreamingState& streaming;
    RecordingState& recording;
    ProgramState& program;
    MediaState& media;
    MediaModel& mediaModel;
    StreamsModel& streams;
    DeckSectionState& sections;
    AppSettings& settings;
    Clocks& clocks;

    template <class Model>
    static GoLiveSheetSources of(Model& model) {
        return {model, model, model, model, model, model, model, model.mediaModel, model.streamsModel,
                model, model.settings(), model.clocks};
    }
};

class GoLiveSheet : public QDialog {
public:
    GoLiveSheet(const GoLiveSheetSources& sources, QWidget* parent);
    /// The same over a model that is all of those parts (the application's).
    template <class Model>
    GoLiveSheet(Model& model, QWidget* parent) : GoLiveSheet(GoLiveSheetSources::of(model), parent) {}
    ~GoLiveSheet() override;

    /// The model's values as the rules read them, with the operator's choice.
    GoLiveConfirmation::Inputs inputs() const;
    bool showsConfirmation() const;
    QPushButton* goLiveButton() const { return goLive_; }
    QPushButton* goLiveAnywayButton() const { return goLiveAnyway_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* setUpStreamButton() const { return setUp_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    /// The summary's value labels, by row label ("Viewers see", "Input", …); null when not shown.
    QLabel* rowValue(const QString& label) const;
    /// The ids of the warnings shown, in order.
    std::vector<std::string> shownWarnings() const;
    QWidget* buildingSection() const { return building_; }
    QLabel* buildingLabel() const { return buildingText_; }
    QRadioButton* option(BuildingChoice choice) const;
    QWidget* noHoldingRow() const { return noHolding_; }
    QLabel* startNowCaption() const { return startNowCaption_; }
    /// Carries out Go Live with the choice shown.
    void goLive();

private:
    void refresh();
    void setUpStream();

    GoLiveSheetSources s_;
    std::optional<BuildingChoice> buildingChoice_;
    BuildingChoice shownChoice_ = BuildingChoice::firstFrame;
    QStackedWidget* faces_;
    QPushButton *setUp_, *cancelSetUp_, *cancel_, *goLive_, *goLiveAnyway_;
    QLabel *title_, *subtitle_;
    QWidget* summary_;
    std::vector<std::pair<QLabel*, QLabel*>> rows_;
    QWidget* building_;
    QLabel* buildingText_;
    QButtonGroup* options_;
    QWidget* noHolding_;
    QLabel* startNowCaption_;
    QWidget* warningList_;
    QVBoxLayout* warningColumn_;
    std::vector<GoLiveConfirmation::Warning> shownWarnings_;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
