#pragma once
// The Storage page: what the engines last said of the recording drive, where recordings go (set
// on the Recording page), the drive's write test, the clip folder and the free space kept on the
// drive. It keeps nothing of its own: every row is read from the model again when it changes.
// Its texts and the free-space clamp are StorageSettingsRules.
#include <memory>
#include <optional>
#include <vector>

#include <QWidget>

#include "base/Connection.h"
#include "ui/settingsviews/SettingsPageEnvironment.h"
#include "ui/settingsviews/model/StorageSettingsRules.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace velmorant {

class AppSettings;
class EnginePresence;
class ElidingLabel;
class NumberRow;
class OperatorActions;
struct RecordingState;

class StorageSettings : public QWidget {
public:
    /// `engines` tells whether the engines are there (the write test needs them).
    StorageSettings(OperatorActions& actions, AppSettings& settings, RecordingState& recording,
                    EnginePresence& engines, const SettingsPageEnvironment& environment,
                    QWidget* parent = nullptr);
    ~StorageSettings() override;

    QLabel* volumeText() const { return volume_; }
    QLabel* freeText() const { return free_; }
    ElidingLabel* recordToPath() const { return recordTo_; }
    QPushButton* recordingSettingsButton() const { return recordingSettings_; }
    QPushButton* testWriteSpeedButton() const { return testWriteSpeed_; }
    ElidingLabel* clipFolderPath() const { return clipFolder_; }
    QPushButton* chooseClipFolderButton() const { return chooseClipFolder_; }
    QToolButton* showClipFolderButton() const { return showClipFolder_; }
    NumberRow* minimumFreeSpaceRow() const { return minimumFree_; }

private:
    void update();

    OperatorActions& actions_;
    AppSettings& settings_;
    RecordingState& recording_;
    EnginePresence& engines_;
    SettingsPageEnvironment environment_;
    QLabel *volume_, *free_;
    ElidingLabel *recordTo_, *clipFolder_;
    QPushButton *recordingSettings_, *testWriteSpeed_, *chooseClipFolder_;
    QToolButton* showClipFolder_;
    NumberRow* minimumFree_;
    std::optional<StorageSettingsRules::ViewState> shown_;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
