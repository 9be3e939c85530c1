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
#include "delay/DelayFigures.h"
#include "media/MediaAsset.h"
#include "media/MediaPlaylist.h"
#include "program/ProgramSource.h"
#include "streaming/StreamPreset.h"
#include "streaming/StreamState.h"
#include "ui/kit/model/Theme.h"

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

namespace velmorant {

class AppState;
class HoldingChooserMenu;

/// What viewers see while the delay still builds, in the order the options show.
enum class BuildingChoice { holdingMedia, firstFrame, startNow };

/// The confirmation's rules, over values copied from the model.
struct GoLiveConfirmation {
    struct Inputs {
        bool streamConfigured = false;
        StreamState::Kind streamState = StreamState::Kind::offline;
        StreamDestinationKind destination = StreamDestinationKind::youtube;
        std::string eventName, resolutionName;
        double videoBitrateMbps = 0;
        int64_t audioBitrate = 0;
        bool isMock = false;
        bool captureActive = false;
        /// The input's signal is unknown or absent.
        bool noSignal = false;
        bool hasDevice = false;
        std::string deviceName, inputName;
        bool isRecording = false;
        ProgramSource programSource = ProgramSource::live;
        bool safetyCritical = false;
        bool mediaPlaying = false;
        bool delayEnabled = false;
        std::optional<DelayBuild> build;
        double viewerDelaySeconds = 0;
        double delayAfterBuildSeconds = 0;
        double startNowDelaySeconds = 0;
        std::optional<std::string> startNowUnavailableReason;
        bool resumesMidShow = false;
        bool hasHoldingMedia = false;
        std::string holdingTitle = "Holding media";
        /// The operator's choice; none until one is made.
        std::optional<BuildingChoice> buildingChoice;
    };

    struct Warning {
        std::string id, symbol;
        Theme::Role role = Theme::Role::caution;
        std::string title, recovery;
        bool operator==(const Warning&) const = default;
    };
    struct ViewersSee {
        std::string text;
        bool caution = false;
        bool operator==(const ViewersSee&) const = default;
    };
    struct Row {
        std::string label, value;
        std::optional<Theme::Role> role;
        bool operator==(const Row&) const = default;
    };
    /// One step of going live, in the order it is carried out.
    enum class Step { clearPendingSource, startDelayNow, confirmGoLive, confirmGoLiveKeepingProgram, playHoldingMedia,
                      cueDelay };

    /// The confirmation shows (rather than the stream setup prompt).
    static bool showsConfirmation(const Inputs& in);
    static BuildingChoice effectiveChoice(const Inputs& in);
    /// How the holding media is named: the holding playlist's first playable asset, else the
    /// playlist standing in, else "Holding media".
    static std::string holdingTitle(const std::optional<MediaPlaylist>& playlist, const std::optional<MediaAsset>& first);
    static ViewersSee viewersSee(const Inputs& in);
    static std::string inputDescription(const Inputs& in);
    static std::vector<Row> rows(const Inputs& in);
    static std::vector<Warning> warnings(const Inputs& in);
    static bool isBlocked(const Inputs& in);
    static std::string destinationName(StreamDestinationKind kind);
    static std::string subtitle(const Inputs& in);
    static std::string goLiveHelp(const Inputs& in);
    /// "Your 30 s delay is still building (12 s recorded). Until it is ready, viewers will see:".
    static std::string buildingText(const DelayBuild& build);
    /// The three options' texts, in order.
    static std::vector<std::string> optionTexts(const Inputs& in);
    /// What Go Live does for `choice`.
    static std::vector<Step> goLiveSteps(bool pendingSource, bool building, BuildingChoice choice, bool hasHoldingMedia,
                                         bool holdingOnAir);
};

class GoLiveSheet : public QDialog {
public:
    GoLiveSheet(AppState& state, QWidget* parent);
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

    AppState& state_;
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
