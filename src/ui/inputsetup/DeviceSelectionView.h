#pragma once
// The input picker: the sheet in which the operator chooses the device that feeds input 1, sets
// its connection and format, and applies the choice (starting the recording, or switching while
// it runs). The device list on the left, the detail pane on the right, the footer beneath. The
// sheet holds its own choices for one presentation (`DeviceSelectionState`) and reads the model
// again whenever it changes; nothing is stored until the footer applies. Every close that does
// not apply (Cancel, Escape, the presenter clearing `isDeviceSheetPresented`) puts the recording
// settings back as they were when the sheet was shown; while recording that is a no-op.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <QDialog>
#include <QMessageBox>
#include <QPointer>

#include "base/Connection.h"
#include "base/WholeModelFor.h"
#include "ui/inputsetup/model/DeviceSelectionRules.h"
#include "ui/inputsetup/NetworkStreamRow.h"
#include "ui/recordingsetup/RecordingSetupSection.h"
#include "youtube/YouTubeLiveResolver.h"

class QLabel;
class QPushButton;

namespace velmorant {

class AppSettings;
class CaptureDeviceManager;
class CautionText;
class DeviceDetailPane;
class DeviceListView;
class EngineModelCalls;
class NDICaptureProvider;
class OperatorActions;
class SwitcherQueries;
struct ProgramState;
struct RecordingState;
struct StreamingState;
struct WindowState;
struct YouTubeSupportStatus;
template <class T>
class ModelProperty;

/// What the picker reads and drives: the actions, the SRT inputs, whether Program is on air,
/// the engine, stream and Program states it follows, the sheets' flags, the settings, YouTube
/// support, the device manager and the NDI provider (fields of the model that may be absent,
/// read at each use), and the recording setup its detail pane shows, made over the model.
struct DeviceSelectionSources {
    OperatorActions& actions;
    const SwitcherQueries& switcher;
    const EngineModelCalls& engineCalls;
    RecordingState& recording;
    StreamingState& streaming;
    ProgramState& program;
    WindowState& windows;
    AppSettings& settings;
    ModelProperty<YouTubeSupportStatus>& youTubeSupport;
    const std::unique_ptr<CaptureDeviceManager>& deviceManager;
    const std::shared_ptr<NDICaptureProvider>& ndiProvider;
    std::function<RecordingSetupSection*()> recordingSection;

    template <class Model>
    static DeviceSelectionSources of(Model& model) {
        return {model,
                model,
                model,
                model,
                model,
                model,
                model,
                model.settings(),
                model.youTubeSupport,
                model.deviceManager,
                model.ndiProvider,
                [&model] { return new RecordingSetupSection(model, "Recording", std::nullopt); }};
    }
};

struct DeviceSelectionEnvironment {
    /// Builds the SRT input sheet for a request, over the picker; none: requests show nothing.
    std::function<QDialog*(const SRTInputSheetRequest&, QWidget* parent)> makeSRTSheet;
    /// Whether the DeckLink driver is installed, and its API version (empty when unreadable);
    /// unset: asked of the DeckLink discovery.
    std::function<std::pair<bool, std::string>()> deckLinkDriver;
    /// A cancellable YouTube link check.
    using CheckDone = std::function<void(std::exception_ptr)>;
    /// Starts checking a YouTube link; `done` gets no error for a live stream, runs at most once
    /// and on any thread; the handle cancels. Unset: the YouTube resolver with yt-dlp.
    std::function<std::shared_ptr<YouTubeLiveResolver::Handle>(const std::string& link, CheckDone done)> checkLink;
    /// Runs work a moment after the picker closed (the next sheet waits for it to go). Unset: a
    /// Qt timer of 0.35 s.
    std::function<void(std::function<void()>)> handOver;
    /// Opens the Settings window on the page stored under "settingsSection".
    std::function<void()> openSettings;
};

class DeviceSelectionView : public QDialog {
public:
    using Button = DeviceSelectionFooter::Button;

    DeviceSelectionView(const DeviceSelectionSources& sources, DeviceSelectionEnvironment environment,
                        QWidget* parent = nullptr);
    /// The same over a model that is all of those parts (the application's).
    template <class Model>
        requires WholeModelFor<Model, DeviceSelectionSources>
    DeviceSelectionView(Model& model, DeviceSelectionEnvironment environment, QWidget* parent = nullptr)
        : DeviceSelectionView(DeviceSelectionSources::of(model), std::move(environment), parent) {}
    ~DeviceSelectionView() override;

    const DeviceSelectionState& selection() const { return selection_; }

    /// Selects and configures the device the engine uses, with what is saved for input 1.
    void preselect();
    /// Makes `info` the device being configured.
    void select(const CaptureDeviceInfo& info);
    /// The list's selection: configures a listed device that is not already configured.
    void setSelectedID(const std::optional<CaptureDeviceID>& id);
    void setConnection(CaptureConnection connection);
    void setFormat(const CaptureFormat& format);
    void setAutoDetect(bool autoDetect);
    /// Takes a link another screen handed over into the network field and brings it into view.
    void consumeNetworkRequest();
    /// The first network device the registry lists.
    std::optional<CaptureDeviceID> networkDeviceID() const;

    // The network stream row.
    /// The field's address, trimmed, with "https://" before a YouTube address typed without one.
    std::string networkLink() const;
    /// "Use" and Return in the field: a YouTube link is checked first, another http(s) address
    /// applied at once, anything else refused by the model.
    void useNetworkSource();
    /// Makes `link` the network source and selects its device, now or when it is listed.
    void applyNetworkSource(const std::string& link);
    /// The ordinary video's two choices.
    void playVideoHere();
    void addVideoAsOwnInput();
    /// Opens Settings on its Input page (yt-dlp).
    void openYouTubeSupport();
    const NetworkCheck& networkCheck() const { return networkCheck_; }

    /// The footer's values over the model and the sheet's choices.
    DeviceSelectionFooter footerInputs() const;
    bool hasChanges() const { return footerInputs().hasChanges(); }
    std::string switchNote() const;
    std::string switchConfirmMessage() const;
    /// Stores the choice through the model; nothing for a selection the registry does not list.
    void apply();
    /// Puts back the recording settings as they were when the sheet was shown (idle only).
    void restoreRecordingSettings();

    /// Cancel: restores the recording settings and closes.
    void reject() override;

    // The parts, for tests.
    DeviceListView* deviceList() const { return list_; }
    DeviceDetailPane* detail() const { return detail_; }
    QPushButton* button(Button button) const;
    CautionText* switchNoteView() const { return note_; }
    /// The switch-while-live question while it is up.
    QMessageBox* confirmation() const { return confirmation_; }
    /// The SRT input sheet while it is up.
    QDialog* srtSheet() const { return srtSheet_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    DeviceRegistryLookup registry() const;
    void refresh();
    void refreshFooter();
    void pressed(Button button);
    void askToSwitch();
    /// Closes the sheet after an apply or "Done": nothing is put back.
    void finishApplied();
    void presentSRTSheet(SRTInputSheetRequest request);
    void closeSRTSheet();
    void devicesChanged();
    /// Drops the running link check; its late answer is ignored.
    void cancelNetworkCheck();
    void networkCheckEnded(uint64_t generation, const std::string& link, const std::exception_ptr& error);

    DeviceSelectionSources sources_;
    DeviceSelectionEnvironment environment_;
    DeviceSelectionState selection_;
    DeviceListView* list_ = nullptr;
    DeviceDetailPane* detail_ = nullptr;
    CautionText* note_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* useWithoutStarting_ = nullptr;
    QPushButton* useAndStart_ = nullptr;
    QPushButton* done_ = nullptr;
    QPushButton* switchInput_ = nullptr;
    QPointer<QMessageBox> confirmation_;
    QPointer<QDialog> srtSheet_;
    std::string deckLinkStrip_;
    std::optional<CaptureDeviceID> lastNetworkDeviceID_;
    NetworkCheck networkCheck_;
    std::shared_ptr<YouTubeLiveResolver::Handle> networkCheckTask_;
    /// Counts the checks started; an answer for another count is stale.
    uint64_t networkCheckGeneration_ = 0;
    bool shownOnce_ = false;
    /// Applied, done, or already put back: closing puts nothing back.
    bool concluded_ = false;
    std::optional<DeviceSelectionFooter::ViewState> shownFooter_;
    ConnectionBag connections_;
};

}  // namespace velmorant
