/*
 * Holds the state of one deck window that outlives a single drawing: the inspector and its tab,
 * the sheets, the last deck focus and the open kill question. Constructor connections turn changes
 * of the application's state into closing the inspector, dropping a pending source or notifying
 * listeners, who then derive the titles from inputs. Inspector changes go through two setters that
 * store them and notify. appear handles the sidebar's first value, and startupTask may later offer
 * the checklist.
 */
#include "ui/frame/model/RootView.h"

#include <utility>

#include "app/AppState.h"
#include "app/DebugTrace.h"
#include "diagnostics/PerfMonitor.h"
#include "settings/AppSettings.h"
#include "settings/SettingsReaders.h"
#include "ui/kit/model/DisplayTitles.h"
#include "ui/frame/model/WindowQuestions.h"

namespace velmorant {

namespace {

bool isDeckSection(SidebarItem item) {
    return item == SidebarItem::dashboard || item == SidebarItem::programDelay || item == SidebarItem::replay;
}

std::string destinationName(const std::string& stored) {
    // A stored text that names no known destination is shown as it stands.
    if (auto kind = streamDestinationKindFromString(stored)) return displayName(*kind);
    return stored;
}

}  // namespace

std::string RootView::title(const Inputs& inputs) {
    if (inputs.archiveName) return "Archive \u2014 " + *inputs.archiveName;
    return "Velmorant Vazaro";
}

std::string RootView::subtitle(const Inputs& inputs) {
    std::vector<std::string> parts;
    switch (inputs.streamState.kind) {
        case StreamState::Kind::live: parts.push_back("Live on " + destinationName(inputs.destination)); break;
        // Offline adds no part, so an offline window without operator mode has an empty subtitle
        // and its window title carries no dash.
        case StreamState::Kind::offline: break;
        default: parts.push_back(velmorant::title(inputs.streamState)); break;
    }
    if (inputs.operatorMode) parts.push_back("Operator mode");
    std::string text;
    // The separator goes before each part but the first: two parts give "Live on X · Operator
    // mode", one part stands alone.
    for (const auto& part : parts) text += (text.empty() ? "" : " \u00B7 ") + part;
    return text;
}

RootView::ViewState RootView::derive(const Inputs& inputs) {
    ViewState state;
    state.title = title(inputs);
    state.subtitle = subtitle(inputs);
    // Linux has no window subtitle: it follows the title after a dash.
    state.windowTitle = state.subtitle.empty() ? state.title : state.title + " \u2014 " + state.subtitle;
    state.inspectorVisible = inputs.isDrawerPresented && !inputs.operatorMode;
    state.drawerTab = inputs.drawerTab;
    return state;
}

RootView::RootView(AppState& state, Environment environment) : state_(state), environment_(std::move(environment)) {
    // startWithInspectorClosed only skips the stored flag; nothing is written here, so the stored
    // choice stays until the drawer next changes.
    isDrawerPresented_ = !environment_.startWithInspectorClosed && readFlag(inspectorOpenKey, false);
    // A stored text that names no tab reads as the default.
    drawerTab_ = ShelfTabs::fromRaw(readString(inspectorTabKey).value_or("")).value_or(ShelfTab::clips);
    checklistSeen_ = readFlag(checklistSeenKey, false);
    mixerPlacement_ = readString(mixerPlacementKey).value_or("hidden");

    // Starting points for the handlers below. A stream that is already live now does not count as
    // going live, and an archive already open does not count as a new one.
    lastPending_ = state_.streamsModel.pendingProgramSource();
    lastStreamLive_ = state_.stream().state.kind == StreamState::Kind::live;
    if (const auto& archive = state_.replayModel.archive()) lastArchiveURL_ = archive->url;

    AppSettings& settings = state_.settings();
    connections_.push_back(state_.sidebar.connect([this](SidebarItem item) { sidebarDidChange(item); }));
    connections_.push_back(settings.programDelayEnabled.connect([this](bool) { enforceFocusGuard(); }));
    connections_.push_back(state_.streamsModel.pendingProgramSource.connect([this](const std::optional<ProgramSource>& now) {
        // The notification brings only the new value, so the previous one is kept here to tell
        // which source was pending.
        const auto was = lastPending_;
        lastPending_ = now;
        // A pending source that was taken closes the inspector; one dropped leaves it alone.
        if (was && !now && state_.program().source == *was) setInspectorBinding(false);
    }));
    connections_.push_back(state_.deckDidTake.connect([this](const AppState* sender) {
        // The signal names its sender; a take in another state leaves this window's inspector
        // alone.
        if (sender == &state_) setInspectorBinding(false);
    }));
    connections_.push_back(state_.stream.connect([this](const StreamStatus& status) {
        const bool live = status.state.kind == StreamState::Kind::live;
        const bool wentLive = live && !lastStreamLive_;
        lastStreamLive_ = live;
        // Only the step from not live to live closes the inspector, so the operator can open it
        // again during the stream without the next status closing it.
        if (wentLive) setInspectorBinding(false);
        changed();
    }));
    connections_.push_back(state_.replayModel.archive.connect([this](const std::optional<ArchiveStatus>& archive) {
        std::optional<std::filesystem::path> url;
        if (archive) url = archive->url;
        const bool urlChanged = url != lastArchiveURL_;
        lastArchiveURL_ = url;
        // A pending source is dropped only when a different archive opens. Closing the archive, or
        // a new status for the same one, leaves it pending.
        if (urlChanged && url && state_.streamsModel.pendingProgramSource())
            state_.streamsModel.pendingProgramSource.set(std::nullopt);
        changed();
    }));
    connections_.push_back(settings.operatorMode.connect([this](bool) { changed(); }));
    // Only changes count: a kill question already up when the window was made is confirmed
    // without growth. A change from one length to another keeps the first time.
    connections_.push_back(state_.delayEditsModel.killConfirmSeconds.connect([this](const std::optional<double>& seconds) {
        if (!seconds) killQuestion_.closed();
        else if (!killQuestion_.isOpen()) killQuestion_.asked();
    }));
}

RootView::~RootView() = default;

// A missing key and a value of another type both read as none, so callers need just one fallback.
std::optional<std::string> RootView::readString(const char* key) const {
    auto stored = state_.settings().defaults()->object(key);
    if (!stored || !stored->is_string()) return std::nullopt;
    return stored->get<std::string>();
}

bool RootView::readFlag(const char* key, bool fallback) const {
    return SettingsReaders::flag(state_.settings().defaults()->object(key)).value_or(fallback);
}

RootView::Inputs RootView::inputs() const {
    Inputs inputs;
    if (const auto& archive = state_.replayModel.archive()) inputs.archiveName = archive->name;
    inputs.streamState = state_.stream().state;
    inputs.destination = toString(state_.stream().destination);
    inputs.operatorMode = state_.settings().operatorMode();
    inputs.isDrawerPresented = isDrawerPresented_;
    inputs.drawerTab = drawerTab_;
    return inputs;
}

void RootView::changed() {
    changeListeners_.emit();
}

void RootView::persistDrawer() {
    auto& defaults = *state_.settings().defaults();
    defaults.set(inspectorOpenKey, isDrawerPresented_);
    defaults.set(inspectorTabKey, std::string(ShelfTabs::rawValue(drawerTab_)));
}

// Operator mode hides the inspector without clearing the stored wish, so leaving the mode brings
// back an inspector that was open.
bool RootView::inspectorBinding() const { return isDrawerPresented_ && !state_.settings().operatorMode(); }

void RootView::setInspectorBinding(bool shown) {
    // Compared with the wish, not with what is visible. Repeated calls neither write to the
    // defaults nor notify, which lets the handlers call this freely.
    if (shown == isDrawerPresented_) return;
    isDrawerPresented_ = shown;
    persistDrawer();
    changed();
}

void RootView::setDrawerTab(ShelfTab tab) {
    if (tab == drawerTab_) return;
    drawerTab_ = tab;
    persistDrawer();
    changed();
}

DeckShellActions RootView::shellActions() {
    DeckShellActions actions;
    // This flag and the tab are copies from the moment of the call, while the functions below
    // capture this view and act on its state when they run. They must not be called after the view
    // is gone.
    actions.isDrawerPresented = inspectorBinding();
    actions.drawerTab = drawerTab_;
    actions.toggleDrawer = [this] { toggleInspector(); };
    actions.openTab = [this](ShelfTab tab) { openTabLeavingOperatorMode(tab); };
    actions.showKeyHelp = [this] { toggleKeyHelp(); };
    actions.showChecklist = [this] {
        isChecklistPresented_ = true;
        changed();
    };
    actions.showEditHistory = [this] {
        isEditHistoryPresented_ = true;
        changed();
    };
    return actions;
}

void RootView::openTabLeavingOperatorMode(ShelfTab tab) {
    // Operator mode has to go off first, since the inspector stays hidden while it is on. If the
    // tab and the wish already match, both setters return early and the operatorMode connection
    // does the notifying.
    if (state_.settings().operatorMode()) state_.settings().operatorMode.set(false);
    setDrawerTab(tab);
    setInspectorBinding(true);
}

void RootView::toggleInspector() {
    if (state_.settings().operatorMode()) {
        // In operator mode the toggle always ends with the inspector shown. With the wish already
        // true, a plain flip would turn it false and the press would leave the inspector closed.
        state_.settings().operatorMode.set(false);
        setInspectorBinding(true);
        return;
    }
    setInspectorBinding(!isDrawerPresented_);
}

bool RootView::closeDrawer() {
    if (!isDrawerPresented_) return false;
    // The drawer is already hidden in operator mode, so there is nothing to close; false tells the
    // caller that the request was not used.
    if (state_.settings().operatorMode()) return false;
    setInspectorBinding(false);
    return true;
}

void RootView::toggleKeyHelp() {
    // Without the isKeyHelpOpen callback the window counts as closed, so a press asks to open it.
    const bool open = environment_.isKeyHelpOpen && environment_.isKeyHelpOpen();
    if (open) {
        if (environment_.dismissWindow) environment_.dismissWindow("keys");
    } else if (environment_.openWindow) {
        environment_.openWindow("keys");
    }
}

void RootView::sidebarDidChange(SidebarItem item) {
    if (auto tab = ShelfTabs::of(item)) {
        setDrawerTab(*tab);
        setInspectorBinding(true);
        // An item that belongs to the inspector is not a place in the deck: it opens its tab and
        // the sidebar returns to where the deck was. After replay it goes back to replay,
        // otherwise to the dashboard.
        const SidebarItem back = lastFocus_ == DeckFocus::replay ? SidebarItem::replay : SidebarItem::dashboard;
        state_.sidebar.set(back);  // written only when it differs
    } else {
        lastFocus_ = item == SidebarItem::replay ? DeckFocus::replay : DeckFocus::program;
    }
    enforceFocusGuard();
}

void RootView::enforceFocusGuard() {
    // With the delay enabled, or with replay already chosen, the focus may stay; only the
    // programDelay item is folded into the dashboard.
    if (state_.settings().programDelayEnabled() || state_.sidebar() == SidebarItem::replay) {
        if (state_.sidebar() == SidebarItem::programDelay) state_.sidebar.set(SidebarItem::dashboard);
        return;
    }
    // Without the program delay the deck is put on replay, and a running review is ended before
    // the focus moves.
    if (state_.replayModel.isReviewing()) state_.exitReview();
    state_.deckFocus.set(DeckFocus::replay);
}

bool RootView::isFirstRun() const {
    const StreamStatus& stream = state_.stream();
    const bool streamIdle = stream.state.kind == StreamState::Kind::failed || stream.state.kind == StreamState::Kind::offline;
    // True only for an untouched setup: no device, no configured stream, a stream that is offline
    // or failed, and a checklist that has not been closed before.
    return !state_.engine().deviceID && !stream.isConfigured && streamIdle && !checklistSeen_;
}

void RootView::setChecklistPresented(bool presented) {
    if (presented == isChecklistPresented_) return;
    isChecklistPresented_ = presented;
    changed();
}

void RootView::setEditHistoryPresented(bool presented) {
    if (presented == isEditHistoryPresented_) return;
    isEditHistoryPresented_ = presented;
    changed();
}

void RootView::closeChecklist(std::optional<ChecklistFollowUp> followUp) {
    // Kept until checklistDidClose, which acts on it once the sheet is gone, so the next sheet or
    // tab does not open over the checklist.
    checklistFollowUp_ = followUp;
    setChecklistPresented(false);
}

void RootView::checklistDidClose() {
    isChecklistPresented_ = false;
    // Closing counts as seen however it happened, and it is stored so that the next start does not
    // offer the checklist again.
    checklistSeen_ = true;
    state_.settings().defaults()->set(checklistSeenKey, true);
    // Taken out and cleared in one step, so a later close without a follow-up cannot repeat this
    // one.
    const auto followUp = std::exchange(checklistFollowUp_, std::nullopt);
    changed();
    if (!followUp) return;
    if (followUp->kind == ChecklistFollowUp::Kind::selectInput) state_.isDeviceSheetPresented.set(true);
    else openTabLeavingOperatorMode(followUp->tab);
}

std::string RootView::killTitle() const { return WindowQuestions::killTitle(state_.delayEditsModel.killConfirmSeconds()); }

std::string RootView::killMessage() const {
    return WindowQuestions::killMessage(state_.delayEditsModel.killConfirmSeconds(), state_.killBypassNote());
}

std::string RootView::endStreamMessage() const {
    const auto postShow = state_.postShowPlaylist();
    // An empty playlist counts as no playlist for the message.
    return WindowQuestions::endStreamMessage(state_.stream().destination, state_.settings().autoStartPostShow(),
                                             postShow && !postShow->items.empty());
}

void RootView::confirmKillFromPress() {
    auto& pending = state_.delayEditsModel.killConfirmSeconds;
    // Adds the growth for the time the question stood open: 30 seconds asked with a growth of 2
    // confirms 32. A question that was up before this view existed has no opening time and is
    // confirmed unchanged.
    if (pending() && killQuestion_.isOpen())
        pending.set(*pending() + WindowQuestions::killGrowthSeconds(killQuestion_.secondsOpen()));
    // Closed only after secondsOpen has been read, and before the kill is confirmed.
    killQuestion_.closed();
    state_.confirmKill();
}

void RootView::appear() {
    if (PerfMonitor::shared().noteFirstWindow())
        DebugTrace::log("main window shown; launchToFirstWindowMs=" +
                        std::to_string(int64_t(*PerfMonitor::shared().launchToFirstWindowMs())));
    state_.runDeferredStartup();
    const SidebarItem sidebar = state_.sidebar();
    if (isDeckSection(sidebar)) lastFocus_ = sidebar == SidebarItem::replay ? DeckFocus::replay : DeckFocus::program;
    // The connection reports only later changes, so the value the sidebar already has is put
    // through the same handler here, including the focus guard.
    sidebarDidChange(sidebar);
}

void RootView::startupTask() {
    if (environment_.skipStartupTask) return;
    if (mixerPlacement_ == "window" && environment_.openWindow) environment_.openWindow("audio-mixer");
    // The first-run test runs inside the callback, so a device or stream set up during the wait
    // keeps the checklist away. Without a schedule callback it is not offered at all.
    auto afterWait = [this] {
        if (isFirstRun()) setChecklistPresented(true);
    };
    if (environment_.schedule) environment_.schedule(1000, afterWait);
}

}  // namespace velmorant
