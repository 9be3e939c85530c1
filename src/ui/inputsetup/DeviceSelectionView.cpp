/*
 * Runs the input picker dialog: the device list on the left, the detail pane on the right, and a
 * footer whose buttons depend on the choice. What the operator does changes selection_ or
 * networkCheck_, and refresh() then copies that state, with what the registry, engine and settings
 * report, into the list, the pane and the footer. The choice stays pending until apply() hands it
 * to the operator actions. A typed network address may first go through an asynchronous check,
 * matched to its request by a generation number. The concluded_ flag decides on closing whether
 * the recording settings go back to what they were when the sheet was shown.
 */
#include "ui/inputsetup/DeviceSelectionView.h"

#include <QCoreApplication>
#include <QFrame>
#include <QPointer>
#include <QTimer>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/EngineModelCalls.h"
#include "app/InputFamilies.h"
#include "app/ProgramState.h"
#include "app/RecordingState.h"
#include "app/StreamingState.h"
#include "app/SwitcherQueries.h"
#include "app/WindowState.h"
#include "app/YouTubeModel.h"
#include "base/Cancellation.h"
#include "base/TrimmedText.h"
#include "base/URLComponents.h"
#include "capture/CaptureDeviceInfo.h"
#include "capture/CaptureDeviceManager.h"
#include "control/OperatorActions.h"
#include "ingest/network/NetworkCaptureDevice.h"
#include "devices/decklink/DLDiscoveryHub.h"
#include "settings/AppSettings.h"
#include "ui/inputsetup/DeviceDetailPane.h"
#include "ui/inputsetup/DeviceListView.h"
#include "ui/kit/SettingsRows.h"
#include "ui/kit/ProminentStyle.h"
#include "youtube/YTDLP.h"
#include "youtube/YouTubeLiveResolver.h"
#include "ui/kit/QuestionBox.h"

namespace velmorant {

namespace {

/// Reads as a URL whose scheme begins with "http" (http and https).
bool isHTTPAddress(const std::string& link) {
    // Text that does not parse as a URL counts as not HTTP, so useNetworkSource() hands it
    // straight to the model instead of checking it.
    const std::optional<URLComponents> url = URLComponents::parse(link);
    return url && url->scheme.starts_with("http");
}

QFrame* divider(QFrame::Shape shape) {
    auto* line = new QFrame;
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QPushButton* footerButton(const QString& objectName, const QString& title, const QString& help) {
    auto* button = new QPushButton(title);
    button->setObjectName(objectName);
    button->setToolTip(help);
    // Only the state's one default button answers Return.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// Builds the widgets, then subscribes to them and to the models, and refreshes last, when
// everything refresh() reads is set. The subscriptions capture this, so they are kept in
// connections_ with the dialog.
DeviceSelectionView::DeviceSelectionView(const DeviceSelectionSources& sources, DeviceSelectionEnvironment environment,
                                         QWidget* parent)
    : QDialog(parent), sources_(sources), environment_(std::move(environment)) {
    setObjectName("DeviceSelectionView");
    setWindowTitle("Select Input");
    setFixedSize(900, 680);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    // The list, the pane and the dividers are created without a parent; they become children of
    // the dialog once their row is added to its column layout, and Qt deletes them with it.
    list_ = new DeviceListView;
    list_->setFixedWidth(320);
    row->addWidget(list_);
    row->addWidget(divider(QFrame::VLine));
    detail_ = new DeviceDetailPane(sources_.recordingSection);
    row->addWidget(detail_, 1);
    column->addLayout(row, 1);
    column->addWidget(divider(QFrame::HLine));

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 16, 16, 16);
    footer->setSpacing(8);
    note_ = new CautionText({});
    note_->setObjectName("switchNote");
    note_->hide();
    footer->addWidget(note_, 1);
    // While the note is hidden its stretch is gone too, and this spacer takes the free width so
    // that the buttons stay at the right.
    footer->addStretch(0);
    footer->addSpacing(8);
    cancel_ = footerButton("cancel", "Cancel", "Cancel. Keeps the current input and recording settings.");
    useWithoutStarting_ = footerButton("useWithoutStarting", "Use Without Starting",
                                       "Use Without Starting. Selects this input; start recording later (Ctrl+Shift+R).");
    useAndStart_ = footerButton("useAndStart", "Use and Start Recording",
                                "Use and Start Recording. Selects this input and starts recording it to the drive above.");
    setBorderedProminent(useAndStart_, true, {}, {}, 12);
    done_ = footerButton("done", "Done", "Done. Keeps the current input.");
    switchInput_ = footerButton("switchInput", "Switch Input", "Switch Input. Restarts the recording with this input.");
    // The order here is the order from left to right in the footer. button() returns the members
    // assigned above, so this loop has to come after them.
    for (Button kind : {Button::cancel, Button::useWithoutStarting, Button::useAndStart, Button::done, Button::switchInput}) {
        QPushButton* each = button(kind);
        footer->addWidget(each);
        connect(each, &QPushButton::clicked, this, [this, kind] { pressed(kind); });
    }
    column->addLayout(footer);

    // The list's and the pane's answers.
    connections_.add(list_->connectSelect([this](const std::optional<CaptureDeviceID>& id) { setSelectedID(id); }));
    connections_.add(list_->connectRefreshDevices([this] {
        if (sources_.deviceManager) sources_.deviceManager->refresh();
    }));
    connections_.add(list_->connectLookForNDI([this] {
        // Saved, so discovery stays on at later launches.
        sources_.settings.ndiDiscovery.set(true);
        // The provider's own wish for discovery also feeds the list's NDI state, so the refresh
        // comes after this call.
        if (sources_.ndiProvider) sources_.ndiProvider->beginDiscovery();
        refresh();
    }));
    connections_.add(
        list_->connectAddSRT([this] { presentSRTSheet(SRTInputSheetRequest{Uuid::random(), std::nullopt, false}); }));
    // A plain callback and not a signal, because the list needs an answer back: the stored
    // setting, or none.
    list_->srtSettingFor = [this](const CaptureDeviceID& id) { return sources_.switcher.srtInput(id); };
    connections_.add(list_->connectEditSRT([this](const SRTInputSetting& setting) {
        presentSRTSheet(SRTInputSheetRequest{Uuid::random(), setting, false});
    }));
    connections_.add(list_->connectDeleteSRT([this](const Uuid& id) { sources_.actions.deleteSRTInput(id); }));
    connections_.add(list_->connectNetworkURLEdited([this](const std::string& text) {
        selection_.networkURL = text;
        // Every change of the address drops the check of the old one.
        cancelNetworkCheck();
        refresh();
    }));
    connections_.add(list_->connectNetworkReturn([this] { useNetworkSource(); }));
    connections_.add(list_->networkRow()->connectUse([this] { useNetworkSource(); }));
    connections_.add(list_->networkRow()->connectPlayHere([this] { playVideoHere(); }));
    connections_.add(list_->networkRow()->connectAddAsOwnInput([this] { addVideoAsOwnInput(); }));
    connections_.add(list_->networkRow()->connectYouTubeSupport([this] { openYouTubeSupport(); }));
    connections_.add(detail_->connectConnection([this](CaptureConnection connection) { setConnection(connection); }));
    connections_.add(detail_->connectAutoDetect([this](bool on) { setAutoDetect(on); }));
    connections_.add(detail_->connectFormat([this](const CaptureFormat& format) { setFormat(format); }));

    // The driver strip's DeckLink line is read once per presentation.
    const auto [installed, version] = environment_.deckLinkDriver ? environment_.deckLinkDriver() : [] {
        // Asked only when the environment brings no driver reader of its own; the trailing call
        // belongs to the lambda, not to the whole conditional.
        const auto discovery = DLDeviceDiscovery::create();
        return std::pair{discovery->driverAvailable(), discovery->installedAPIVersion()};
    }();
    // Has to be set before the first refresh(), which passes the finished text to the list each
    // time.
    deckLinkStrip_ = DeviceSelectionTexts::deckLinkStrip(installed, version, DLDeviceDiscovery::compiledSDKVersion);

    // What the sheet follows while it is up.
    connections_.add(sources_.recording.engine.connect([this](const EngineStatus&) { refresh(); }));
    // The stream's state only changes the wording of the switch note, so the list and the pane are
    // left alone.
    connections_.add(sources_.streaming.stream.connect([this](const StreamStatus&) { refreshFooter(); }));
    connections_.add(sources_.settings.ndiDiscovery.connect([this](bool) { refresh(); }));
    // The footer compares with the stored configuration and words the note with the delay.
    connections_.add(sources_.settings.programDelayEnabled.connect([this](bool) { refreshFooter(); }));
    connections_.add(sources_.settings.programDelaySeconds.connect([this](double) { refreshFooter(); }));
    connections_.add(
        sources_.settings.captureConfiguration.connect([this](const CaptureConfiguration&) { refreshFooter(); }));
    connections_.add(sources_.youTubeSupport.connect([this](const YouTubeSupportStatus&) { refresh(); }));
    // Serves a request that comes while the sheet is up; one made earlier waits for showEvent().
    // Consuming it sets the value back to false, and that notice is ignored here.
    connections_.add(sources_.windows.deviceSheetPrefersNetwork.connect([this](bool prefers) {
        if (prefers && isVisible()) consumeNetworkRequest();
    }));
    connections_.add(sources_.windows.isDeviceSheetPresented.connect([this](bool presented) {
        if (presented) return;
        // Closed from outside: the SRT sheet over it goes too.
        closeSRTSheet();
        // A sheet that closed itself is already hidden when this flag drops, and must not be
        // rejected a second time.
        if (isVisible()) reject();
    }));
    // Every refresh of the registry (devices and availability) ends with this.
    if (sources_.deviceManager)
        connections_.add(sources_.deviceManager->connectDevicesChanged([this](const auto&) { devicesChanged(); }));
    // The starting point for devicesChanged(): a network device that is already listed does not
    // count as a new arrival.
    lastNetworkDeviceID_ = networkDeviceID();
    refresh();
}

DeviceSelectionView::~DeviceSelectionView() = default;

// Bundles the registry questions selection_ asks, so that it needs no device manager itself. The
// lambdas hold a plain pointer to the manager, so a lookup is made fresh for each call and not
// stored. Without a manager they answer that nothing is known.
DeviceRegistryLookup DeviceSelectionView::registry() const {
    DeviceRegistryLookup lookup;
    CaptureDeviceManager* manager = sources_.deviceManager.get();
    lookup.info = [manager](const CaptureDeviceID& id) {
        return manager ? manager->info(id) : std::nullopt;
    };
    lookup.formats = [manager](const CaptureDeviceID& id,
                               CaptureConnection connection) -> std::optional<std::vector<CaptureFormat>> {
        const std::shared_ptr<CaptureDevice> device = manager ? manager->device(id) : nullptr;
        // No value means the device is not there, which differs from an empty list: a device with
        // no formats on this connection.
        if (!device) return std::nullopt;
        return device->supportedFormats(connection);
    };
    lookup.mockFormat = sources_.settings.mockFormat();
    return lookup;
}

// Does its work on the first showing only, since Qt sends show events again, for example after the
// window was minimized. The order matters: the recording settings are noted before the operator
// can change them, the address is loaded before the network request compares it, and that request
// comes after preselect() so that it can override the selection.
void DeviceSelectionView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    const AppSettings& settings = sources_.settings;
    selection_.recordingBefore = RecordingSettingsRecord{settings.recordingRootURL(), settings.codec(),
                                                         settings.bufferDurationSeconds(), settings.recordProgramOutput(),
                                                         settings.keepWholeRecording()};
    selection_.networkURL = settings.networkSourceURL();
    preselect();
    consumeNetworkRequest();
    const YouTubeSupportStatus& support = sources_.youTubeSupport();
    // Asks for the YouTube support state only if no check has finished and none is running.
    if (!support.hasChecked && !support.isBusy) sources_.actions.refreshYouTubeSupport();
    refresh();
}

// Catches closings that did not go through reject() or finishApplied(); both of those set
// concluded_ first, so nothing is restored twice or after applying.
void DeviceSelectionView::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // A spontaneous hide comes from the window system, as when minimizing; the sheet is still in
    // use and keeps its state.
    if (event->spontaneous()) return;
    // Gone without applying: whatever way it closed, the recording settings go back.
    if (!concluded_) restoreRecordingSettings();
    concluded_ = true;
    closeSRTSheet();
    cancelNetworkCheck();
}

// Starts the selection from the engine's current device and the stored configuration.
void DeviceSelectionView::preselect() {
    selection_.preselect(sources_.recording.engine().deviceID, sources_.settings.captureConfiguration(), registry());
    refresh();
}

void DeviceSelectionView::select(const CaptureDeviceInfo& info) {
    selection_.select(info, registry());
    refresh();
}

void DeviceSelectionView::setSelectedID(const std::optional<CaptureDeviceID>& id) {
    selection_.setSelectedID(id, registry());
    refresh();
}

void DeviceSelectionView::setConnection(CaptureConnection connection) {
    // Choosing the same connection again must not reload the formats. The new value is stored
    // first because reloadFormats() is not given the connection and can only find it in
    // selection_.
    if (connection == selection_.connection) return;
    selection_.connection = connection;
    // The formats follow the device the pane showed when the connection changed.
    if (selection_.selectedID && sources_.deviceManager)
        if (const auto info = sources_.deviceManager->info(*selection_.selectedID))
            selection_.reloadFormats(*info, registry());
    refresh();
}

void DeviceSelectionView::setFormat(const CaptureFormat& format) {
    selection_.format = format;
    refresh();
}

void DeviceSelectionView::setAutoDetect(bool autoDetect) {
    selection_.autoDetect = autoDetect;
    refresh();
}

// The first network device in the registry, or none if there is no such device or no manager.
std::optional<CaptureDeviceID> DeviceSelectionView::networkDeviceID() const {
    if (!sources_.deviceManager) return std::nullopt;
    for (const CaptureDeviceInfo& info : sources_.deviceManager->deviceInfos())
        if (info.id.manufacturer == CaptureManufacturer::network) return info.id;
    return std::nullopt;
}

// Takes up a request to show the network row, once: the flag and the prefilled address are both
// cleared as they are read. A blank prefill leaves the typed address as it is.
void DeviceSelectionView::consumeNetworkRequest() {
    if (!sources_.windows.deviceSheetPrefersNetwork()) return;
    sources_.windows.deviceSheetPrefersNetwork.set(false);
    const std::string prefill = trimmedText(sources_.windows.deviceSheetNetworkPrefill().value_or(""));
    sources_.windows.deviceSheetNetworkPrefill.set(std::nullopt);
    if (!prefill.empty()) {
        selection_.networkURL = prefill;
        // The address was replaced, so a check of the old one no longer counts.
        cancelNetworkCheck();
    }
    const std::optional<CaptureDeviceID> network = networkDeviceID();
    // The listed network device belongs to the stored address. If the field now holds another one,
    // the row only gets the focus and the device is not selected.
    if (network && networkLink() == sources_.settings.networkSourceURL())
        selection_.setSelectedID(network, registry());
    ++selection_.networkFocusRequest;
    refresh();
    // Comes after the refresh, so the field already shows the new address when it gets the focus.
    list_->focusNetworkRow();
}

// The typed address, trimmed and given a scheme by the resolver's rules. Use this and not
// selection_.networkURL when comparing or applying, so that spaces around the text make no
// difference. The resolver gets no tool to run because it only works on the text here.
std::string DeviceSelectionView::networkLink() const {
    const YouTubeLiveResolver links(nullptr, YouTubeServiceConfiguration{});
    return links.linkWithScheme(trimmedText(selection_.networkURL));
}

// Ends the running check and forgets its result. Cancelling is not enough, as an answer may
// already be queued for the main thread; raising the generation makes it stale. If a check started
// at generation 4, this moves to 5, and networkCheckEnded() drops the answer that still carries 4.
// It does not redraw; callers that stay open refresh afterwards.
void DeviceSelectionView::cancelNetworkCheck() {
    if (networkCheckTask_) networkCheckTask_->cancel();
    networkCheckTask_.reset();
    ++networkCheckGeneration_;
    networkCheck_ = NetworkCheck{};
}

// Takes one of three ways: an address that is not HTTP goes to the model to be refused, an HTTP
// address outside YouTube is applied at once, and a YouTube link is checked first and applied, if
// at all, in networkCheckEnded().
void DeviceSelectionView::useNetworkSource() {
    const std::string link = networkLink();
    // An empty address leaves a running check alone.
    if (link.empty()) return;
    cancelNetworkCheck();
    const YouTubeLiveResolver links(nullptr, YouTubeServiceConfiguration{});
    if (!isHTTPAddress(link)) {
        // The model refuses it with its alert and keeps the text.
        sources_.actions.setNetworkSource(link, true);
        refresh();
        return;
    }
    if (!links.isYouTube(link)) {
        applyNetworkSource(link);
        refresh();
        return;
    }
    networkCheck_.kind = NetworkCheck::Kind::checking;
    // Read after cancelNetworkCheck() has raised it; an earlier value would make this check's own
    // answer look stale.
    const uint64_t generation = networkCheckGeneration_;
    // The answer comes on any thread; it is handed to the main thread through the application
    // object, and reaches the sheet only while it exists.
    QPointer<DeviceSelectionView> self(this);
    // A null error means the link passed. The call is queued even when the answer comes on the
    // main thread, so networkCheckEnded() cannot run before networkCheckTask_ is assigned below.
    auto done = [self, generation, link](std::exception_ptr error) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, link, error] {
                if (self) self->networkCheckEnded(generation, link, error);
            },
            Qt::QueuedConnection);
    };
    // A check supplied by the environment replaces the resolver entirely.
    if (environment_.checkLink) {
        networkCheckTask_ = environment_.checkLink(link, std::move(done));
    } else {
        // Created at the first YouTube check and shared by later sheets. Being static, it outlives
        // a dialog that closes while a check is still running.
        static const YouTubeLiveResolver resolver(
            std::make_shared<YTDLP>(YTDLP::Configuration::standard(AppSettings::isDevelopmentCopy())));
        // Only success or failure is passed on. What gets applied is the link the operator gave,
        // not the address the resolver found.
        networkCheckTask_ = resolver.resolve(link, [done](YouTubeLiveResolver::Result result) { done(result.error); });
    }
    refresh();
}

// Receives a check's answer on the main thread and turns it into what the network row shows,
// applying the link if the outcome says so.
void DeviceSelectionView::networkCheckEnded(uint64_t generation, const std::string& link, const std::exception_ptr& error) {
    // Stale: another check started, the address changed, or the sheet went.
    if (generation != networkCheckGeneration_ || networkLink() != link) return;
    // The type of a stored exception can only be learned by throwing it again. A cancellation is
    // not an answer and changes nothing; other errors go on to be turned into an outcome.
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const CancellationError&) {
            return;
        } catch (...) {
        }
    }
    networkCheckTask_.reset();
    NetworkCheck::Outcome outcome = NetworkCheck::outcome(error);
    // The checked link is kept with the result, because playVideoHere() and addVideoAsOwnInput()
    // act on it later.
    if (outcome.check.kind == NetworkCheck::Kind::video) outcome.check.link = link;
    // Applying may already refresh the sheet, with the row still showing the check in progress.
    // The outcome is stored after that, and the last refresh draws it.
    if (outcome.applies) applyNetworkSource(link);
    networkCheck_ = outcome.check;
    refresh();
}

// Stores the address, then selects its device. If the registry already lists that device it is
// selected now; otherwise its ID is left pending, and devicesChanged() passes the device on when
// it turns up.
void DeviceSelectionView::applyNetworkSource(const std::string& link) {
    sources_.actions.setNetworkSource(link, true);
    const CaptureDeviceID target = NetworkCaptureDevice::deviceID(trimmedText(link));
    if (sameDevice(networkDeviceID(), target)) {
        selection_.pendingNetworkID.reset();
        setSelectedID(target);
    } else {
        selection_.pendingNetworkID = target;
    }
}

// Uses a link that turned out to be a video as the network source after all. It works only while
// the check's result is a video.
void DeviceSelectionView::playVideoHere() {
    if (networkCheck_.kind != NetworkCheck::Kind::video) return;
    const std::string link = networkCheck_.link;
    if (isHTTPAddress(link)) applyNetworkSource(link);
    // With the kind no longer a plain video, a second click ends at the test above and does not
    // apply the link again.
    networkCheck_ = NetworkCheck{NetworkCheck::Kind::videoHere, {}, {}, false};
    refresh();
}

// Closes the picker and passes the video link to the YouTube input sheet. The closure holds the
// link by value and refers to the window state, not to the dialog, because it runs after the
// dialog has closed.
void DeviceSelectionView::addVideoAsOwnInput() {
    if (networkCheck_.kind != NetworkCheck::Kind::video) return;
    const std::string link = networkCheck_.link;
    WindowState& windows = sources_.windows;
    auto open = [&windows, link] {
        // Set before the sheet is presented, so that the link is there when the sheet looks for
        // it.
        windows.youTubeInputPrefill.set(link);
        windows.isYouTubeInputSheetPresented.set(true);
    };
    // Copied before reject(), so that nothing after it has to read from a closed dialog.
    auto handOver = environment_.handOver;
    // The picker goes first; the YouTube input sheet opens once it is gone.
    reject();
    // Without a hand-over function the sheet opens after 350 ms. The timer is tied to the
    // application object, so it still fires if the dialog is deleted meanwhile.
    if (handOver) handOver(std::move(open));
    else QTimer::singleShot(350, QCoreApplication::instance(), std::move(open));
}

void DeviceSelectionView::openYouTubeSupport() {
    // The section is written before the settings are opened, so that it is already stored when
    // they appear.
    if (const auto& defaults = sources_.settings.defaults()) defaults->set("settingsSection", std::string("capture"));
    if (environment_.openSettings) environment_.openSettings();
}

void DeviceSelectionView::devicesChanged() {
    // Only the network device a just-used stream is expected to become is selected on arrival.
    const std::optional<CaptureDeviceID> network = networkDeviceID();
    // Registry changes that leave the network device as it was, such as a new NDI source, only
    // redraw the sheet and do not touch the selection.
    if (network != lastNetworkDeviceID_) {
        lastNetworkDeviceID_ = network;
        selection_.networkDeviceChanged(network, registry());
    }
    refresh();
}

// The one way from state to widgets: change the state first, then call this. It reads everything
// anew and leaves the selection as it is, so extra calls do no harm beyond the work.
void DeviceSelectionView::refresh() {
    std::optional<CaptureDeviceInfo> info;
    DeviceListView::Inputs listed;
    const EngineStatus& engine = sources_.recording.engine();
    if (CaptureDeviceManager* manager = sources_.deviceManager.get()) {
        for (auto& group : manager->groupedDevices()) listed.groups.emplace_back(group.manufacturer, std::move(group.devices));
        listed.availability = manager->availability();
        // The selected device may have left the registry. Its ID then stays selected, but the pane
        // and the footer get no device.
        if (selection_.selectedID) info = manager->info(*selection_.selectedID);
    }
    listed.engineDevice = engine.deviceID;
    listed.selectedID = selection_.selectedID;
    // The provider's flag is read under its own short lock.
    listed.ndiDiscoveryOn =
        sources_.settings.ndiDiscovery() || (sources_.ndiProvider && sources_.ndiProvider->isDiscoveryWanted());
    listed.deckLinkStrip = deckLinkStrip_;
    listed.networkURL = selection_.networkURL;
    const YouTubeLiveResolver links(nullptr, YouTubeServiceConfiguration{});
    const std::string link = networkLink();
    listed.network = NetworkStreamRow::ViewState::derive(selection_.networkURL, networkCheck_,
                                                         isHTTPAddress(link) && links.isYouTube(link),
                                                         sources_.youTubeSupport());
    list_->refresh(listed);

    DeviceDetailPane::Inputs shown;
    shown.info = info;
    shown.connection = selection_.connection;
    shown.format = selection_.format;
    shown.autoDetect = selection_.autoDetect;
    shown.formats = selection_.formats;
    // With no device to show this is false, whatever the engine is using.
    shown.sameDeviceAsEngine = info && sameDevice(engine.deviceID, info->id);
    shown.signal = engine.signal;
    shown.captureState = engine.captureState;
    detail_->refresh(shown);
    refreshFooter();
}

// Gathers the pending choice, the engine's device and activity, and the stored configuration, from
// which DeviceSelectionFooter derives the buttons and the note.
DeviceSelectionFooter DeviceSelectionView::footerInputs() const {
    DeviceSelectionFooter footer;
    if (selection_.selectedID && sources_.deviceManager)
        footer.info = sources_.deviceManager->info(*selection_.selectedID);
    footer.engineDevice = sources_.recording.engine().deviceID;
    footer.captureActive = sources_.recording.engine().captureState.isActive();
    footer.saved = sources_.settings.captureConfiguration();
    footer.connection = selection_.connection;
    footer.format = selection_.format;
    footer.autoDetect = selection_.autoDetect;
    return footer;
}

std::string DeviceSelectionView::switchNote() const {
    const AppSettings& settings = sources_.settings;
    return DeviceSelectionTexts::switchNote(settings.programDelayEnabled(), settings.programDelaySeconds(),
                                            sources_.streaming.stream().state.kind);
}

std::string DeviceSelectionView::switchConfirmMessage() const {
    const AppSettings& settings = sources_.settings;
    return DeviceSelectionTexts::switchConfirmMessage(settings.programDelayEnabled(), settings.programDelaySeconds(),
                                                      sources_.program.program().source);
}

// Runs on many changes, so it only touches widgets when the derived view differs from the one
// shown.
void DeviceSelectionView::refreshFooter() {
    const DeviceSelectionFooter::ViewState view = DeviceSelectionFooter::derive(footerInputs());
    if (view.showsNote) {
        const QString note = QString::fromStdString(switchNote());
        // Done before the comparison below, because the wording can change while the buttons do
        // not: a program delay going from 5 to 10 seconds may need a new note under an equal view.
        if (note_->text() != note) note_->setText(note);
    }
    if (shownFooter_ == view) return;
    shownFooter_ = view;
    note_->setVisible(view.showsNote);
    // Cancel is left out on purpose: it is offered in each state and is not made the default
    // button.
    for (Button kind : {Button::useWithoutStarting, Button::useAndStart, Button::done, Button::switchInput}) {
        QPushButton* each = button(kind);
        each->setVisible(std::find(view.buttons.begin(), view.buttons.end(), kind) != view.buttons.end());
        each->setDefault(view.defaultButton == kind);
    }
    useWithoutStarting_->setEnabled(view.useEnabled);
    useAndStart_->setEnabled(view.useEnabled);
}

QPushButton* DeviceSelectionView::button(Button button) const {
    switch (button) {
        case Button::cancel: return cancel_;
        case Button::useWithoutStarting: return useWithoutStarting_;
        case Button::useAndStart: return useAndStart_;
        case Button::done: return done_;
        case Button::switchInput: return switchInput_;
    }
    return nullptr;
}

// Each way out either rejects, which puts the recording settings back, or ends in finishApplied(),
// which keeps them. Done is of the second kind: it applies no input but keeps changed recording
// settings.
void DeviceSelectionView::pressed(Button button) {
    switch (button) {
        case Button::cancel: reject(); return;
        case Button::useWithoutStarting:
            apply();
            finishApplied();
            return;
        case Button::useAndStart:
            apply();
            // Comes after apply(), so that the capture starts with the device just chosen.
            sources_.actions.startCapture();
            finishApplied();
            return;
        case Button::done: finishApplied(); return;
        case Button::switchInput:
            // A switch while the program is on air has to be confirmed; the sheet stays open and
            // askToSwitch() finishes the job.
            if (sources_.engineCalls.programIsOnAir()) {
                askToSwitch();
                return;
            }
            apply();
            finishApplied();
            return;
    }
}

// Opens the question without blocking; the answer arrives in the finished handler. A second press
// while the question is up does nothing.
void DeviceSelectionView::askToSwitch() {
    if (confirmation_) return;
    selection_.confirmSwitch = true;
    auto* box = new QMessageBox(this);
    box->setObjectName("switchConfirmation");
    box->setIcon(QMessageBox::Warning);
    setQuestion(*box, "Switch input while live?");
    box->setInformativeText(QString::fromStdString(switchConfirmMessage()));
    QPushButton* confirm = box->addButton("Switch Input", QMessageBox::DestructiveRole);
    confirm->setObjectName("confirmSwitch");
    QPushButton* cancel = box->addButton("Cancel", QMessageBox::RejectRole);
    cancel->setObjectName("cancelSwitch");
    box->setEscapeButton(cancel);
    // Return and Escape both land on Cancel, so a stray key cannot switch a live input.
    box->setDefaultButton(cancel);
    connect(box, &QMessageBox::finished, this, [this, box, confirm] {
        selection_.confirmSwitch = false;
        // Closing the box in another way, including from reject(), leaves a different button or
        // none here and so counts as a no.
        const bool switching = box->clickedButton() == confirm;
        // Deleted later and not at once, because the box is still in the middle of sending this
        // signal.
        box->deleteLater();
        if (!switching) return;
        apply();
        finishApplied();
    });
    confirmation_ = box;
    box->open();
}

void DeviceSelectionView::finishApplied() {
    // Set before accept(), which hides the dialog: hideEvent() would otherwise put the old
    // recording settings back.
    concluded_ = true;
    accept();
}

// Hands the pending choice to the operator actions. The device is looked up again at this moment,
// so one that has left the registry is not selected.
void DeviceSelectionView::apply() {
    if (!selection_.selectedID || !sources_.deviceManager) return;
    const std::optional<CaptureDeviceInfo> info = sources_.deviceManager->info(*selection_.selectedID);
    if (!info) return;
    // A device that cannot detect formats is never stored as following the signal.
    sources_.actions.selectDevice(*info, selection_.connection, selection_.format,
                                  selection_.autoDetect && info->supportsFormatDetection);
}

// Puts back the recording settings noted when the sheet was first shown. A sheet that was not
// shown has nothing noted and writes nothing.
void DeviceSelectionView::restoreRecordingSettings() {
    if (!selection_.recordingBefore) return;
    // Settings are not changed under a running capture; they then stay as they are now.
    if (sources_.recording.engine().captureState.isActive()) return;
    const RecordingSettingsRecord& before = *selection_.recordingBefore;
    AppSettings& settings = sources_.settings;
    // Only what differs is written, so nothing else is saved or heard of.
    if (settings.recordingRootURL() != before.root) settings.recordingRootURL.set(before.root);
    if (settings.codec() != before.codec) settings.codec.set(before.codec);
    if (settings.bufferDurationSeconds() != before.buffer) sources_.actions.setBufferDuration(before.buffer);
    if (settings.recordProgramOutput() != before.program) settings.recordProgramOutput.set(before.program);
    if (settings.keepWholeRecording() != before.whole) settings.keepWholeRecording.set(before.whole);
}

// Also reached by Escape and the window's close button, through QDialog. The settings go back
// first and concluded_ is set, so the hide that follows does not restore them again.
void DeviceSelectionView::reject() {
    if (!concluded_) restoreRecordingSettings();
    concluded_ = true;
    closeSRTSheet();
    // Ends an open switch question; its handler sees no confirmation and applies nothing.
    if (confirmation_) confirmation_->reject();
    QDialog::reject();
}

void DeviceSelectionView::presentSRTSheet(SRTInputSheetRequest request) {
    if (!environment_.makeSRTSheet) return;
    // Only one SRT sheet is open at a time. This also clears srtRequest, so the new request has to
    // be stored afterwards.
    closeSRTSheet();
    selection_.srtRequest = request;
    QDialog* sheet = environment_.makeSRTSheet(request, this);
    if (!sheet) {
        selection_.srtRequest.reset();
        return;
    }
    sheet->setWindowModality(Qt::WindowModal);
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        // A sheet that finishes late must not clear the entry of the one that has taken its place.
        if (srtSheet_ == sheet) {
            selection_.srtRequest.reset();
            srtSheet_ = nullptr;
        }
        sheet->deleteLater();
    });
    srtSheet_ = sheet;
    sheet->open();
}

void DeviceSelectionView::closeSRTSheet() {
    // Held in a local pointer because reject() runs the finished handler, which clears srtSheet_
    // during the call. With no sheet open this does nothing, so callers need not ask first.
    if (QPointer<QDialog> sheet = srtSheet_) sheet->reject();
    srtSheet_ = nullptr;
    selection_.srtRequest.reset();
}

}  // namespace velmorant
