#pragma once
// The Stream pane: the main stream's status and health, the extra destinations, and the stream
// setup form (destination and server, SRT connection, stream key, video, behaviour and the last
// connection test) over `StreamFormModel`, framed by the pane header and bottom bar. While the
// pane is kept alive but hidden it reads only the stream's slow status: no clock, no health.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "base/Connection.h"
#include "streaming/StreamState.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMessageBox;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSlider;
class QTimer;
class QToolButton;

namespace velmorant {

class AlsoStreamToView;
class AppSettings;
class Clocks;
class CredentialStore;
class InspectorPaneHeader;
class OperatorActions;
class StreamFormModel;
class StreamHealthRowsView;
class StreamStatusRowsView;
class StreamsModel;
struct StreamingState;

class StreamSetupForm : public QWidget {
public:
    static constexpr int keyPauseMs = 600;
    static constexpr const char* youTubeStudioURL = "https://studio.youtube.com";

    struct Environment {
        /// Opens a web address; none: the desktop's browser.
        std::function<void(const std::string&)> openUrl;
    };

    /// The model's secret store, held for as long as the pointer is; none without engines.
    using CredentialStoreSource = std::function<std::shared_ptr<CredentialStore>()>;

    /// `clocks`: the stream's elapsed time; `credentials`: where the form reads and keeps keys.
    StreamSetupForm(OperatorActions& actions, AppSettings& settings, StreamingState& streaming, StreamsModel& streams,
                    Clocks& clocks, CredentialStoreSource credentials, Environment environment = {},
                    QWidget* parent = nullptr);
    /// The same over a model that is all of those parts and answers `sharedCredentialStore` (the
    /// application's), for a parent that holds the whole model.
    template <class Model>
    explicit StreamSetupForm(Model& model, Environment environment = {}, QWidget* parent = nullptr)
        : StreamSetupForm(model, model.settings(), model, model.streamsModel, model.clocks,
                          [&model] { return model.sharedCredentialStore(); }, std::move(environment), parent) {}
    ~StreamSetupForm() override;

    /// Whether the pane is the shown one of its shelf.
    void setActive(bool active);
    StreamFormModel& model() const { return *model_; }

    /// Scrolls the destination section to the top (animated unless motion is reduced).
    void showDestination();

    // ---- For tests.
    StreamStatusRowsView* statusRows() const { return statusRows_; }
    StreamHealthRowsView* healthRows() const { return healthRows_; }
    AlsoStreamToView* alsoStreamTo() const { return also_; }
    QWidget* alsoSection() const { return alsoSection_; }
    InspectorPaneHeader* header() const { return header_; }
    QLabel* headerWord() const { return headerWord_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QWidget* destinationSection() const { return destinationSection_; }
    QComboBox* presetPicker() const { return presetPicker_; }
    QPushButton* duplicateButton() const { return duplicate_; }
    QPushButton* deleteButton() const { return delete_; }
    QMessageBox* deleteDialog() const { return deleteDialog_; }
    QLineEdit* nameField() const { return name_; }
    QComboBox* servicePicker() const { return service_; }
    QToolButton* serverDisclosure() const { return serverDisclosure_; }
    QWidget* serverBox() const { return serverBox_; }
    QLabel* serverTitle() const { return serverTitle_; }
    QLineEdit* serverField() const { return server_; }
    QLabel* serverProblem() const { return serverProblem_; }
    QRadioButton* callerChoice() const { return caller_; }
    QRadioButton* listenerChoice() const { return listener_; }
    QLineEdit* portField() const { return port_; }
    QLabel* portStatus() const { return portStatus_; }
    QLabel* portStatusIcon() const { return portStatusIcon_; }
    QLineEdit* streamIDField() const { return streamID_; }
    QComboBox* latencyPicker() const { return latency_; }
    QComboBox* encryptionPicker() const { return encryption_; }
    QLabel* unsavedLabel() const { return unsaved_; }
    QPushButton* saveButton() const { return save_; }
    QWidget* keySection() const { return keySection_; }
    QLabel* keyHeader() const { return keyHeader_; }
    QLabel* keyTitle() const { return keyTitle_; }
    QLineEdit* keyField() const { return key_; }
    QToolButton* revealButton() const { return reveal_; }
    QLabel* keyStatus() const { return keyStatus_; }
    /// The lock (or warning) symbol beside the key row's words; its "symbolName" property names it.
    QLabel* keyIcon() const { return keyIcon_; }
    QLabel* lengthWarning() const { return lengthWarning_; }
    QLabel* keyReadFailure() const { return keyReadFailure_; }
    QLabel* liveCaption() const { return liveCaption_; }
    QLabel* storageCaption() const { return storageCaption_; }
    QWidget* youTubeFooter() const { return youTubeFooter_; }
    QPushButton* studioLink() const { return studioLink_; }
    QWidget* videoSection() const { return videoSection_; }
    QComboBox* resolutionPicker() const { return resolution_; }
    QComboBox* frameRatePicker() const { return frameRate_; }
    QSlider* bitrateSlider() const { return bitrate_; }
    QLabel* bitrateText() const { return bitrateText_; }
    QComboBox* audioPicker() const { return audio_; }
    QComboBox* keyframePicker() const { return keyframe_; }
    QCheckBox* hardwareToggle() const { return hardware_; }
    QPushButton* videoSaveButton() const { return videoSave_; }
    QCheckBox* postShowToggle() const { return postShow_; }
    QCheckBox* stopRecordingToggle() const { return stopRecording_; }
    QCheckBox* askBeforeEndingToggle() const { return askBeforeEnding_; }
    QComboBox* transitionPicker() const { return transition_; }
    QLabel* lastTestText() const { return lastTestText_; }
    QLabel* lastTestIcon() const { return lastTestIcon_; }
    QProgressBar* lastTestProgress() const { return lastTestProgress_; }
    QPushButton* testButton() const { return test_; }
    QTimer* keyPauseTimer() const { return keyPause_; }
    /// Ends a pending typing pause now, as its timer would; false when none is pending.
    bool firePendingKeyPause();
    /// The symbol name the "Last Test" row shows, empty when none.
    const std::string& lastTestSymbol() const { return lastTestSymbol_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The window's appearance arrives at its first show: the inks follow it.
    void changeEvent(QEvent* event) override;

private:
    void build();
    QWidget* buildDestinationSection();
    QWidget* buildKeySection();
    QWidget* buildVideoSection();
    QWidget* buildBehaviourSection();
    QWidget* buildConnectionSection();

    void refreshStatus();
    void refreshHealth();
    void refreshAlso();
    void refreshForm();
    void refreshLastTest();
    void refreshBehaviour();
    void askToDelete();

    OperatorActions& actions_;
    AppSettings& settings_;
    StreamingState& streaming_;
    StreamsModel& streams_;
    Clocks& clocks_;
    Environment environment_;
    std::unique_ptr<StreamFormModel> model_;
    bool active_ = true;
    bool refreshing_ = false;
    std::optional<std::pair<StreamState::Kind, bool>> formStreamFacts_;
    std::optional<bool> revealShowsKey_;
    std::vector<Connection> connections_;
    // The form's own changes; ended before the key is committed at teardown.
    Connection modelChanges_;

    InspectorPaneHeader* header_ = nullptr;
    QLabel* headerWord_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    StreamStatusRowsView* statusRows_ = nullptr;
    StreamHealthRowsView* healthRows_ = nullptr;
    QWidget* alsoSection_ = nullptr;
    AlsoStreamToView* also_ = nullptr;

    QWidget* destinationSection_ = nullptr;
    QComboBox* presetPicker_ = nullptr;
    QPushButton* duplicate_ = nullptr;
    QPushButton* delete_ = nullptr;
    QMessageBox* deleteDialog_ = nullptr;
    QWidget* draftRows_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* service_ = nullptr;
    QToolButton* serverDisclosure_ = nullptr;
    QWidget* serverBox_ = nullptr;
    QLabel* serverTitle_ = nullptr;
    QLineEdit* server_ = nullptr;
    QLabel* serverProblem_ = nullptr;
    QWidget* serverProblemRow_ = nullptr;
    QLabel* serverProblemIcon_ = nullptr;
    QWidget* srtConnection_ = nullptr;
    QButtonGroup* connectionChoice_ = nullptr;
    QRadioButton* caller_ = nullptr;
    QRadioButton* listener_ = nullptr;
    QWidget* listenerRows_ = nullptr;
    QLineEdit* port_ = nullptr;
    QLabel* portStatus_ = nullptr;
    QLabel* portStatusIcon_ = nullptr;
    QWidget* srtOptions_ = nullptr;
    QLineEdit* streamID_ = nullptr;
    QComboBox* latency_ = nullptr;
    QComboBox* encryption_ = nullptr;
    QLineEdit* eventName_ = nullptr;
    QLabel* unsaved_ = nullptr;
    QPushButton* save_ = nullptr;

    QWidget* keySection_ = nullptr;
    QLabel* keyHeader_ = nullptr;
    QLabel* keyTitle_ = nullptr;
    QLineEdit* key_ = nullptr;
    QToolButton* reveal_ = nullptr;
    QLabel* keyStatus_ = nullptr;
    QLabel* keyIcon_ = nullptr;
    QLabel* lengthWarning_ = nullptr;
    QWidget* lengthWarningRow_ = nullptr;
    QLabel* lengthWarningIcon_ = nullptr;
    QLabel* keyReadFailure_ = nullptr;
    QLabel* liveCaption_ = nullptr;
    QLabel* storageCaption_ = nullptr;
    QWidget* youTubeFooter_ = nullptr;
    QPushButton* studioLink_ = nullptr;
    QTimer* keyPause_ = nullptr;

    QWidget* videoSection_ = nullptr;
    QComboBox* resolution_ = nullptr;
    QComboBox* frameRate_ = nullptr;
    QSlider* bitrate_ = nullptr;
    QLabel* bitrateText_ = nullptr;
    QComboBox* audio_ = nullptr;
    QComboBox* keyframe_ = nullptr;
    QCheckBox* hardware_ = nullptr;
    QWidget* videoSaveRow_ = nullptr;
    QPushButton* videoSave_ = nullptr;

    QCheckBox* postShow_ = nullptr;
    QCheckBox* stopRecording_ = nullptr;
    QCheckBox* askBeforeEnding_ = nullptr;
    QComboBox* transition_ = nullptr;

    QProgressBar* lastTestProgress_ = nullptr;
    QLabel* lastTestIcon_ = nullptr;
    QLabel* lastTestText_ = nullptr;
    std::string lastTestSymbol_;
    QPushButton* test_ = nullptr;
};

}  // namespace velmorant
