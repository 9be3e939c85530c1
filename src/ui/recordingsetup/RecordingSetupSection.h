#pragma once
// The recording setup: how much recording the drive holds, then where recording goes (a drive's
// default folder or any other folder), the codec, how much the rolling buffer keeps, whether the
// whole show is kept and whether Program is recorded too; under it the recording folder, the
// frame size the sizes assume and a caution when the next recording deletes older ones. While
// recording, everything that would change the running recording is locked and says why; the
// keep-whole-show switch stays usable, and turning it off then asks first, naming the footage
// it deletes as that amount grows.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "base/Connection.h"
#include "capture/CaptureFormat.h"
#include "capture/RecordingCodec.h"
#include "recording/RecordingDrives.h"
#include "recording/RecordingEstimate.h"
#include "ui/recordings/model/DriveListLoader.h"
#include "ui/recordings/RecordingDestination.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMessageBox;
class QPushButton;

namespace velmorant {

class AppState;
class ElidingLabel;
class RecordingCautionText;
class RecordingEstimateHeadlineView;
class SettingsGroup;

class RecordingSetupSection : public QWidget {
public:
    /// The buffer lengths offered, in seconds.
    static constexpr std::array<double, 8> bufferLengths{15, 30, 60, 120, 300, 600, 1800, 3600};
    static const QString stopRecordingText;

    struct RootItem {
        enum class Kind { drive, custom, divider, other };
        Kind kind = Kind::custom;
        QString text;
        std::string symbol;
        /// The drive's volume root, for a drive.
        std::filesystem::path url;
        bool operator==(const RootItem&) const = default;
    };
    struct BufferItem {
        QString text;
        double seconds = 0;
        bool enabled = true;
        bool operator==(const BufferItem&) const = default;
    };

    /// The model's values the section shows, copied on each change.
    struct Inputs {
        bool recording = false;
        std::vector<RecordingDrive> drives;
        std::filesystem::path recordingRoot;
        /// The standard recordings folder (the start-up drive's default folder).
        std::filesystem::path standardRoot;
        std::optional<std::string> missingDrive;
        bool diskAvailable = false;
        std::string diskVolumeName;
        int64_t diskFreeBytes = 0;
        /// The frame format the sizes are for.
        CaptureFormat format;
        RecordingCodec codec = RecordingCodec::proRes422;
        double buffer = 1800;
        /// The delay the buffer must cover, once sampled; none before.
        std::optional<double> footageDelay;
        double programDelaySeconds = 30;
        bool keepWholeShow = false;
        bool recordProgram = true;
        std::optional<RecordingEstimate> estimate;
    };
    struct ViewState {
        std::vector<RootItem> rootItems;
        int rootSelection = 0;
        std::vector<QString> codecItems;
        int codecSelection = 0;
        std::vector<BufferItem> bufferItems;
        int bufferSelection = 0;
        bool controlsEnabled = true;
        QString rootTip, codecTip, bufferTip, wholeShowTip, programTip;
        bool keepWholeShow = false;
        bool recordProgram = true;
        QString folderPath, sizes;
        /// At most one of the two is not empty.
        QString stopLine, caution;
        bool operator==(const ViewState&) const = default;
    };

    /// The item that stands for the recording folder while no drive is listed yet.
    static QString loadingTitle(const Inputs& in);
    /// The shortest buffer the delay allows: the sampled delay (else the set one, rounded up)
    /// plus two minutes.
    static double minimumBuffer(std::optional<double> footageDelay, double programDelaySeconds);
    /// The offered lengths, those below `minimum` disabled unless in use, and "Custom (…)" for a
    /// length in use that is none of them.
    static std::vector<BufferItem> bufferItems(double current, double minimum);
    static ViewState derive(const Inputs& in);

    /// The question before keep-whole-show goes off while recording, for `deletes` seconds.
    static QString wholeShowOffTitle(double deletes);
    static QString wholeShowOffButton(double deletes);
    static QString wholeShowOffMessage(double bufferSeconds);

    struct Environment {
        DriveListLoader::Environment drives;
        /// The folder chooser; none: the system's.
        RecordingDestination::ChooseFolder chooseFolder;
    };

    /// `format`: the frame format to size for; none: the recorded one, else the test input's.
    RecordingSetupSection(AppState& state, const QString& title, const std::optional<CaptureFormat>& format,
                          QWidget* parent = nullptr, Environment environment = {});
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
    const ViewState& shown() const { return *shown_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Inputs inputs();
    void refresh();
    void apply(const ViewState& view);
    void chooseRoot(int index);
    void wholeShowClicked(bool on);
    void presentWholeShowOff(double deletes);
    void updateWholeShowOff();

    AppState& state_;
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
    std::optional<ViewState> shown_;
    std::vector<Connection> connections_;
    // Last: its closures reach the members above.
    DriveListLoader loader_;
};

}  // namespace velmorant
