#pragma once
// The recording setup: how much recording the drive holds, then where recording goes (a drive's
// default folder or any other folder), the codec, how much the rolling buffer keeps, whether the
// whole show is kept and whether Program is recorded too; under it the recording folder, the
// frame size the sizes assume and a caution when the next recording deletes older ones. While
// recording, everything that would change the running recording is locked and says why; the
// keep-whole-show switch stays usable, and turning it off then asks first, naming the footage
// it deletes as that amount grows. What it shows is RecordingSetupRules.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QWidget>

#include "base/Connection.h"
#include "base/WholeModelFor.h"
#include "capture/CaptureFormat.h"
#include "capture/RecordingCodec.h"
#include "recording/RecordingDrives.h"
#include "ui/recordings/model/DriveListLoader.h"
#include "ui/recordings/RecordingDestination.h"
#include "ui/recordingsetup/model/RecordingSetupRules.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMessageBox;
class QPushButton;

namespace velmorant {

class AppSettings;
class Clocks;
class DelayQueries;
class ElidingLabel;
class OperatorActions;
class ProgramStatusQueries;
class RecordingCautionText;
class RecordingEstimateHeadlineView;
class SettingsGroup;
struct ProgramState;
struct RecordingState;

/// What the setup reads and changes: the recording and its estimate, the delay it must cover
/// (its status, figures and what turning keep-whole-show off deletes), the buffer held that the
/// question follows, the recording settings, and the action that changes the buffer.
struct RecordingSetupSectionSources {
    OperatorActions& actions;
    const ProgramStatusQueries& status;
    const DelayQueries& delay;
    RecordingState& recording;
    ProgramState& program;
    AppSettings& settings;
    Clocks& clocks;

    template <class Model>
    static RecordingSetupSectionSources of(Model& model) {
        return {model, model, model, model, model, model.settings(), model.clocks};
    }
};

class RecordingSetupSection : public QWidget {
public:
    struct Environment {
        DriveListLoader::Environment drives;
        /// The folder chooser; none: the system's.
        RecordingDestination::ChooseFolder chooseFolder;
    };

    /// `format`: the frame format to size for; none: the recorded one, else the test input's.
    RecordingSetupSection(const RecordingSetupSectionSources& sources, const QString& title,
                          const std::optional<CaptureFormat>& format, QWidget* parent = nullptr,
                          Environment environment = {});
    /// The same over a model that is all of those parts (the application's).
    template <class Model>
        requires WholeModelFor<Model, RecordingSetupSectionSources>
    RecordingSetupSection(Model& model, const QString& title, const std::optional<CaptureFormat>& format,
                          QWidget* parent = nullptr, Environment environment = {})
        : RecordingSetupSection(RecordingSetupSectionSources::of(model), title, format, parent,
                                std::move(environment)) {}
    ~RecordingSetupSection() override;

    /// The frame format to size for (the input picker's selection); none: the recorded one.
    void setFormat(const std::optional<CaptureFormat>& format);
    QString title() const;
    RecordingEstimateHeadlineView* headline() const { return headline_; }
    QComboBox* rootPicker() const { return root_; }
    QComboBox* codecPicker() const { return codec_; }
    QComboBox* bufferPicker() const { return buffer_; }
    QCheckBox* wholeShowToggle() const { return whole_; }
    QCheckBox* programToggle() const { return program_; }
    ElidingLabel* folderLabel() const { return folder_; }
    QLabel* sizesLabel() const { return sizes_; }
    QLabel* stopLabel() const { return stop_; }
    RecordingCautionText* cautionText() const { return caution_; }
    /// The keep-whole-show question while it shows, else null.
    QMessageBox* wholeShowConfirmation() const { return confirmation_; }
    QPushButton* wholeShowDeleteButton() const { return deleteButton_; }
    const std::vector<RecordingDrive>& drives() const { return drives_; }
    DriveListLoader& driveLoader() { return loader_; }
    const RecordingSetupRules::ViewState& shown() const { return *shown_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    RecordingSetupRules::Inputs inputs();
    void refresh();
    void apply(const RecordingSetupRules::ViewState& view);
    void chooseRoot(int index);
    void wholeShowClicked(bool on);
    void presentWholeShowOff(double deletes);
    void updateWholeShowOff();

    RecordingSetupSectionSources s_;
    std::optional<CaptureFormat> format_;
    RecordingDestination::ChooseFolder choose_;
    std::vector<RecordingDrive> drives_;
    std::optional<double> footageDelay_;
    double wholeShowOffDeletes_ = 0;

    SettingsGroup* group_;
    RecordingEstimateHeadlineView* headline_;
    QComboBox *root_, *codec_, *buffer_;
    QCheckBox *whole_, *program_;
    ElidingLabel* folder_;
    QLabel *sizes_, *stop_;
    RecordingCautionText* caution_;
    QMessageBox* confirmation_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    Connection heldSeconds_;
    std::optional<RecordingSetupRules::ViewState> shown_;
    std::vector<Connection> connections_;
    // Last: its closures reach the members above.
    DriveListLoader loader_;
};

}  // namespace velmorant
