#pragma once
// The recordings pane: the session folders recorded on the recording drive, under the drive
// box, with opening a finished session on the deck, revealing one in the file manager, moving
// one to the Trash, opening the recording folder and testing the drive's write speed. The pane
// keeps only the selected row's id and its width; the list is `ListingsState::recordings`, which the
// engine side's rescan replaces. A session that is recording, or open on the deck for review,
// is never offered for the Trash: its files are being written or read.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "base/Connection.h"
#include "base/Json.h"
#include "recording/RecordingSessionInfo.h"
#include "ui/kit/InspectorPane.h"
#include "ui/recordings/RecordingDriveBox.h"
#include "ui/recordings/model/DriveListLoader.h"
#include "ui/recordings/model/RecordingsTableModel.h"
#include "ui/recordings/model/RecordingsViewRules.h"
#include "ui/recordings/model/Trasher.h"

class QLabel;
class QMenu;
class QPushButton;
class QTableView;

namespace velmorant {

class AlertsModel;
class AppSettings;
class EmptyStateView;
class OperatorActions;
class ReplayActionsModel;
class StatusMarkView;
struct DiagnosticsState;
struct ListingsState;
struct RecordingState;

/// What the pane reads and changes: the recordings listed, the archive open on the deck, the
/// alerts a failed trash posts, the settings, the actions its buttons call, and what its drive
/// box reads (the recording, the diagnostics and the box's read of the drives).
struct RecordingsViewSources {
    OperatorActions& actions;
    ListingsState& listings;
    ReplayActionsModel& replay;
    AlertsModel& alerts;
    AppSettings& settings;
    RecordingState& recording;
    DiagnosticsState& diagnostics;
    RecordingDriveBox::Read driveRead;

    template <class Model>
    static RecordingsViewSources of(Model& model) {
        return {model, model, model.replayModel, model.alertsModel, model.settings(), model, model,
                RecordingDriveBox::readOf(model)};
    }
};

/// The pane's header: "Recordings", and how much recording the replay buffer keeps.
class RecordingsHeader : public InspectorPaneHeader {
public:
    explicit RecordingsHeader(AppSettings& settings, QWidget* parent = nullptr);
    /// "Vazaro keeps the last <hours and minutes>".
    static std::string status(double bufferSeconds);

private:
    Connection buffer_;
};

class RecordingsView : public QWidget {
public:
    /// What the pane asks of the desktop (tests record it instead).
    struct Environment {
        /// Shows a folder selected in the file manager.
        std::function<void(const std::filesystem::path&)> reveal;
        /// Opens a folder in the file manager.
        std::function<void(const std::filesystem::path&)> openFolder;
        std::shared_ptr<Trasher> trasher;
        DriveListLoader::Environment drives;
    };

    static constexpr int minimumWidth = 320;

    explicit RecordingsView(RecordingsViewSources sources, QWidget* parent = nullptr);
    RecordingsView(RecordingsViewSources sources, QWidget* parent, Environment environment);
    /// The same over a model that is all of those parts (the application's).
    template <class Model>
    explicit RecordingsView(Model& model, QWidget* parent = nullptr) : RecordingsView(RecordingsViewSources::of(model), parent) {}
    template <class Model>
    RecordingsView(Model& model, QWidget* parent, Environment environment)
        : RecordingsView(RecordingsViewSources::of(model), parent, std::move(environment)) {}
    ~RecordingsView() override;

    const std::optional<std::string>& selection() const { return selection_; }
    void select(std::optional<std::string> id);
    const RecordingsViewRules::ViewState& shown() const { return shown_; }

    // The actions, each for one row.
    void openOnDeck(const RecordingSessionInfo& row);
    void reveal(const RecordingSessionInfo& row);
    void moveToTrash(const RecordingSessionInfo& row);
    void testWriteSpeed();
    void openFolder();

    /// The row menu for the rows with `ids` (the first that is listed); null when none is.
    std::unique_ptr<QMenu> contextMenuFor(const std::vector<std::string>& ids);
    /// The row menu for a click at `position` in the table's viewport; null outside the rows.
    std::unique_ptr<QMenu> contextMenuAt(const QPoint& position);

    RecordingsHeader* header() const { return header_; }
    RecordingDriveBox* driveBox() const { return driveBox_; }
    QTableView* table() const { return table_; }
    RecordingsTableModel* model() const { return model_; }
    EmptyStateView* placeholder() const { return placeholder_; }
    QLabel* hintLabel() const { return hint_; }
    InspectorBottomBar* bottomBar() const { return bottomBar_; }
    QPushButton* openButton() const { return open_; }
    QPushButton* testWriteSpeedButton() const { return testSpeed_; }
    QPushButton* openFolderButton() const { return openFolder_; }
    /// The pulsing recording symbol of the running session's row, when it is listed.
    StatusMarkView* recordingSymbol() const { return recordingSymbol_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const RecordingSessionInfo* rowWithID(const std::string& id) const;
    void recordingsChanged();
    void refresh();
    void restoreSelection();
    void placeRecordingSymbol();

    RecordingsViewSources s_;
    Environment environment_;
    std::optional<std::string> selection_;
    double width_ = 0;
    RecordingsViewRules::ViewState shown_;
    bool applied_ = false;
    bool restoringSelection_ = false;

    RecordingsHeader* header_;
    RecordingDriveBox* driveBox_;
    QTableView* table_;
    RecordingsTableModel* model_;
    EmptyStateView* placeholder_;
    QLabel* hint_ = nullptr;
    InspectorBottomBar* bottomBar_;
    QPushButton* open_;
    QPushButton* testSpeed_;
    QPushButton* openFolder_;
    StatusMarkView* recordingSymbol_ = nullptr;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
