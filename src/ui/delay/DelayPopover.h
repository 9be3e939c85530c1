#pragma once
// The popover in which the operator sets the delays. The Program section sets the Program
// Delay (two rows of presets and a typed value), says what a change would do, how much drive
// space it needs and what the delay is doing, and sets the holding slide and Minimum Delay; the
// replay section sets how far behind live the replay deck starts. It keeps no delay of its own:
// every change goes through the model, and a raise that viewers would see as a freeze is asked
// first. The section follows the model while the popover is open.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include "base/Connection.h"
#include "base/WholeModelFor.h"
#include "ui/delay/DelayQuestion.h"
#include "ui/delay/model/DelayModelWatch.h"

namespace velmorant {

class ClockLeafText;
class DelayDiskEstimateNote;
class EngineModelCalls;
class EnginePresence;
class FootageQueries;
class HoldingChooserMenu;
class HoldingThumbnail;
class MediaModel;
class MediaQueries;
class PresetGridView;
class SegmentedControl;
struct ReplayState;
struct DiagnosticsState;

/// What the popover follows, reads and asks: the delay controls' parts, the clocks, the delay's
/// questions and figures, whether Program is on air, the replay's delay and the footage's rate,
/// the holding media's library and answers, and the operator's actions.
struct DelayPopoverSources {
    DelayWatchSources watch;
    Clocks& clocks;
    OperatorActions& actions;
    const DelayQueries& queries;
    const ProgramStatusQueries& status;
    const EngineModelCalls& model;
    const FootageQueries& footage;
    ReplayState& replay;
    MediaQueries& media;
    MediaModel& mediaModel;
    EnginePresence& engines;
    /// The measured write rate the drive estimate counts while recording.
    DiagnosticsState& diagnostics;

    template <class Model>
    static DelayPopoverSources of(Model& model) {
        return {DelayWatchSources::of(model), model.clocks, model, model, model, model, model, model, model,
                model.mediaModel, model, model};
    }
};

class DelayPopover : public QWidget {
public:
    static constexpr int width = 320;
    static constexpr const char* invalidText = "Enter seconds or m:ss, such as 45, 2:30 or 15:00.";

    /// `forcesProgram`: opened to set the Program Delay, so the Program section shows even while
    /// the sidebar shows the replay. `openSettings` opens the Settings window.
    DelayPopover(const DelayPopoverSources& sources, bool forcesProgram, std::function<void()> openSettings,
                 QWidget* parent = nullptr);
    /// The same over the application's model, which is all of those parts.
    template <class Model>
        requires WholeModelFor<Model, DelayPopoverSources>
    DelayPopover(Model& model, bool forcesProgram, std::function<void()> openSettings, QWidget* parent = nullptr)
        : DelayPopover(DelayPopoverSources::of(model), forcesProgram, std::move(openSettings), parent) {}

    bool showsProgram() const { return showsProgram_; }
    SegmentedControl* secondsRow() const { return seconds_; }
    SegmentedControl* minutesRow() const { return minutes_; }
    QLineEdit* customField() const { return field_; }
    QPushButton* setButton() const { return setButton_; }
    /// The warning or the note under the custom row, whichever shows.
    QLabel* customMessage() const { return message_; }
    bool customInvalid() const { return invalid_; }
    const std::optional<std::string>& note() const { return note_; }
    const DelayChange& change() const { return *change_; }
    ClockLeafText* changeHint() const { return hint_; }
    PresetGridView* minimumGrid() const { return minimumGrid_; }
    PresetGridView* replayGrid() const { return replayGrid_; }
    QWidget* holdingRow() const { return holdingRow_; }
    HoldingThumbnail* holdingThumbnail() const { return holdingThumbnail_; }
    HoldingChooserMenu* holdingChooser() const { return holdingChooser_; }
    QLabel* replayDuration() const { return replayDuration_; }
    QLabel* replayFrames() const { return replayFrames_; }
    DelayDiskEstimateNote* diskNote() const { return diskNote_; }
    int paints() const { return paints_; }

    /// Reads the field and applies the value (Return and "Set" both do).
    void submitCustom();

    /// The index of the first preset equal to `seconds` (exactly), or `SegmentedControl::noSelection`.
    static int presetIndex(const std::vector<double>& presets, double seconds);
    /// The hint under the custom row when the field holds no valid value.
    static std::string changeHintWithoutValue(const DelayPopoverSources& sources);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildProgramSection();
    QWidget* buildReplaySection();
    QWidget* buildCustomRow();
    QWidget* buildHoldingRow();
    SegmentedControl* presetRow(QWidget* parent, QLayout* into, const char* title, const std::vector<double>& presets,
                                double divisor, const char* spoken, const char* help);
    void refresh();
    void showSection(bool program);
    void applyProgramDelay(double seconds);
    void applyReplayDelay(double seconds);
    void setNote(std::optional<std::string> note);
    void showMessage();

    DelayPopoverSources sources_;
    bool forcesProgram_;
    std::function<void()> openSettings_;
    bool showsProgram_ = false;
    bool sectionChosen_ = false;
    bool invalid_ = false;
    std::optional<std::string> note_;
    std::unique_ptr<DelayChange> change_;

    QWidget* programSection_ = nullptr;
    QWidget* replaySection_ = nullptr;
    QWidget* customRow_ = nullptr;
    QVBoxLayout* programCustomGroup_ = nullptr;
    QVBoxLayout* replayColumn_ = nullptr;
    QLineEdit* field_ = nullptr;
    QPushButton* setButton_ = nullptr;
    QLabel* message_ = nullptr;
    SegmentedControl* seconds_ = nullptr;
    SegmentedControl* minutes_ = nullptr;
    ClockLeafText* hint_ = nullptr;
    DelayDiskEstimateNote* diskNote_ = nullptr;
    QWidget* holdingRow_ = nullptr;
    HoldingThumbnail* holdingThumbnail_ = nullptr;
    HoldingChooserMenu* holdingChooser_ = nullptr;
    PresetGridView* minimumGrid_ = nullptr;
    PresetGridView* replayGrid_ = nullptr;
    QLabel* replayDuration_ = nullptr;
    QLabel* replayFrames_ = nullptr;
    int paints_ = 0;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
