/*
 * Builds one JSON object from the deck values, the switcher, the edits, the alerts and the live
 * widget tree, and has it written to disk by a queue of its own. Each timer tick calls `write`,
 * which gathers everything through `content`, compares it with the last picture and leaves the
 * result in a one-place mailbox that `writePending` empties. That mailbox and its lock are what
 * the ticking thread and the writer share, beside the fixed file path. The log takes a separate
 * path: an observer set up in the constructor appends entries before any model is watched, while
 * dumps begin with `watch`.
 */
#include "app/StateDump.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QChildEvent>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/AppStateKeyboard.h"
#include "control/DeckSpeech.h"
#include "control/DeckState.h"
#include "delay/ProgramTimeline.h"
#include "diagnostics/AppLog.h"
#include "diagnostics/PerfMonitor.h"
#include "media/MediaPlayer.h"
#include "program/SwitcherState.h"
#include "timeline/EditTool.h"

namespace velmorant {

namespace {

// An absent value becomes JSON null instead of a missing key, so a reader can index the key
// without testing for it: a frame of 120 gives 120, no frame gives null.
template <class T>
nlohmann::json optionalJson(const std::optional<T>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json();
}

nlohmann::json deckJson(const DeckValues& v) {
    nlohmann::json j;
    j["focus"] = toString(deckFocus(v));
    j["pendingProgramSource"] = v.pendingProgramSource ? nlohmann::json(toString(*v.pendingProgramSource)) : nlohmann::json();
    j["archiveOpen"] = v.archiveOpen;
    j["replay"] = {{"mode", toString(v.replay.mode)}, {"playing", v.replay.isPlaying}, {"speed", rawValue(v.replay.speed)}};
    j["review"] = {{"mode", toString(v.review.mode)}, {"playing", v.review.isPlaying}, {"speed", rawValue(v.review.speed)}};
    j["isReviewing"] = v.isReviewing;
    j["mediaPreviewCue"] = v.mediaPreviewCue ? nlohmann::json(std::string(v.mediaPreviewCue->name)) : nlohmann::json();
    j["programMediaAssetName"] = std::string(v.programMediaAssetName);
    j["programMediaIsPlaying"] = v.programMediaIsPlaying;
    j["programSource"] = toString(v.programSource);
    j["outputWindowShowing"] = v.outputWindowShowing;
    // The deck values carry the kind alone, while the wording comes from StreamState, so a
    // temporary one is filled with that kind and its other fields keep their defaults.
    StreamState stream;
    stream.kind = v.streamState;
    j["streamState"] = stream.label();
    j["emergency"] = v.isEmergencyActive;
    j["delayEnabled"] = v.programDelayEnabled;
    j["delaySeconds"] = v.programDelaySeconds;
    j["delayState"] = std::string(v.delayState.displayWord());
    j["delayBuilding"] = v.delayBuild.has_value();
    j["switcherTransitioning"] = v.switcherTransitioning;
    j["switcherCanSwitch"] = v.switcherCanSwitch;
    j["captureRunning"] = v.captureRunning;
    j["replayFrame"] = optionalJson(v.replayFrame);
    j["reviewFrame"] = optionalJson(v.reviewFrame);
    j["programFrame"] = optionalJson(v.programFrame);
    j["editCursor"] = optionalJson(v.editCursor);
    j["liveFrame"] = optionalJson(v.footageLiveFrame);
    j["hasEditSelection"] = v.hasEditSelection;
    // The count and the list below come from the same markers: three markers give 3 here and three
    // entries in "markerCategories", in marker order with repeats kept.
    j["markers"] = v.markers.size();
    nlohmann::json categories = nlohmann::json::array();
    for (const ReplayMarker& marker : v.markers) categories.push_back(std::string(toString(marker.category)));
    j["markerCategories"] = categories;
    return j;
}

// Ids are turned into input names here. An id that matches no current input reads the same as no
// id at all: null.
nlohmann::json switcherJson(const SwitcherState& s, const std::optional<Uuid>& angle) {
    nlohmann::json inputs = nlohmann::json::array();
    std::optional<std::string> live, preview, angleName;
    for (const SwitcherInputState& input : s.inputs) {
        inputs.push_back({{"number", input.number}, {"name", input.name}, {"signal", input.hasSignal},
                          {"gainDB", input.audio.gainDB}, {"muted", input.audio.muted}});
        // The three tests are independent, so one input can be live, previewed and the replay
        // angle at once. An empty `angle` equals no id and leaves the name null.
        if (s.liveID == input.id) live = input.name;
        if (s.previewID == input.id) preview = input.name;
        if (angle == input.id) angleName = input.name;
    }
    return {{"inputs", inputs}, {"live", optionalJson(live)}, {"preview", optionalJson(preview)},
            {"transitioning", s.isTransitioning}, {"replayAngle", optionalJson(angleName)}};
}

nlohmann::json windowsJson() {
    nlohmann::json list = nlohmann::json::array();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Qt counts a minimized window as visible, so it stays in the list and "minimized" tells
        // it apart; a hidden one is left out.
        if (!window->isVisible()) continue;
        list.push_back({{"title", window->windowTitle().toStdString()},
                        {"class", window->metaObject()->className()},
                        {"active", window->isActiveWindow()},
                        {"minimized", window->isMinimized()}});
    }
    return list;
}

// One visible window's controls and texts, read from its widgets in tree order.
//
// Controls: the buttons, sliders and the items of open menus on screen by their text or
// accessible name, with their middle in screen pixels, so that the suite clicks them wherever
// they are. Texts: what the window says besides its controls, each visible label's text and the
// accessible name of each other visible widget that has one (painted views: chips, lamps, bands),
// with the widget's object name, so that the suite reads the deck's words wherever they are drawn.
void addWindowControlsAndTexts(QWidget* window, const std::vector<QPointer<QWidget>>& widgets, nlohmann::json& controls,
                               nlohmann::json& texts) {
    // An open popup menu is a top-level window itself, whereas a menu bar is a child widget of its
    // window, so the two are collected in different ways. Their items are actions, not widgets,
    // and the widget loop further down would not find them.
    std::vector<const QWidget*> menus;
    if (qobject_cast<const QMenu*>(window)) menus.push_back(window);
    for (const QPointer<QWidget>& widget : widgets)
        if (const auto* bar = qobject_cast<const QMenuBar*>(widget.data()); bar && bar->isVisible()) menus.push_back(bar);
    for (const QWidget* menu : menus) {
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible() || action->text().isEmpty()) continue;
            const auto* asMenu = qobject_cast<const QMenu*>(menu);
            // The item's rectangle is in the menu's own coordinates. With the menu's corner at
            // (100, 200) on screen and an item at x 0, y 24, 180 wide and 24 high, the middle is
            // (89, 35) in the menu and (189, 235) on screen.
            const QRect place = asMenu ? asMenu->actionGeometry(action)
                                       : static_cast<const QMenuBar*>(menu)->actionGeometry(action);
            const QPoint middle = menu->mapToGlobal(place.center());
            // The ampersand that marks the keyboard mnemonic is dropped, so "&File" is listed as
            // "File".
            controls.push_back({{"name", action->text().remove('&').toStdString()}, {"x", middle.x()},
                                {"y", middle.y()}, {"width", place.width()}, {"enabled", action->isEnabled()},
                                {"checked", action->isChecked()}});
        }
    }
    const std::string title = window->windowTitle().toStdString();
    for (const QPointer<QWidget>& pointer : widgets) {
        QWidget* widget = pointer.data();
        // The list may be from an earlier walk: a widget destroyed since then is a null pointer
        // here, and visibility is asked anew each time, so showing or hiding a widget needs no new
        // walk.
        if (!widget || !widget->isVisible()) continue;
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        if (button || qobject_cast<const QAbstractSlider*>(widget)) {
            QString name = widget->accessibleName();
            // The accessible name wins over the caption. A slider has no caption to fall back on,
            // so without an accessible name it is not listed.
            if (name.isEmpty() && button) name = button->text();
            if (name.isEmpty()) continue;
            const QPoint middle = widget->mapToGlobal(widget->rect().center());
            controls.push_back({{"name", name.toStdString()}, {"x", middle.x()}, {"y", middle.y()},
                                {"width", widget->width()}, {"enabled", widget->isEnabled()},
                                {"checked", button && button->isChecked()}});
            // A control ends here, which keeps its name out of the texts.
            continue;
        }
        const auto* label = qobject_cast<const QLabel*>(widget);
        // For a label the order is the reverse of a button's: its shown text comes first, and the
        // accessible name serves when that is empty, as with a label that shows a picture.
        QString text = label ? label->text() : QString();
        if (text.isEmpty()) text = widget->accessibleName();
        if (text.isEmpty()) continue;
        texts.push_back({{"text", text.toStdString()}, {"object", widget->objectName().toStdString()}, {"window", title}});
    }
}

// "text" is filled for a focused line edit and "choice" for a focused combo box; for other widgets
// both are null. The casts accept a null focus, so no focus at all gives null for the four widget
// keys.
nlohmann::json focusJson() {
    const QWidget* focus = QApplication::focusWidget();
    const QWidget* active = QApplication::activeWindow();
    const auto* line = qobject_cast<const QLineEdit*>(focus);
    const auto* combo = qobject_cast<const QComboBox*>(focus);
    return {{"widget", focus ? nlohmann::json(focus->metaObject()->className()) : nlohmann::json()},
            {"name", focus ? nlohmann::json(focus->accessibleName().toStdString()) : nlohmann::json()},
            {"text", line ? nlohmann::json(line->text().toStdString()) : nlohmann::json()},
            {"choice", combo ? nlohmann::json(combo->currentText().toStdString()) : nlohmann::json()},
            {"window", active ? nlohmann::json(active->windowTitle().toStdString()) : nlohmann::json()}};
}

}  // namespace

std::unique_ptr<StateDump> StateDump::fromEnvironment() {
    const char* path = std::getenv("VELMORANT_STATE_DUMP");
    if (!path || !*path) return nullptr;
    return std::unique_ptr<StateDump>(new StateDump(path));
}

StateDump::StateDump(std::filesystem::path file) : file_(std::move(file)), logLock_(std::make_shared<std::mutex>()) {
    // Entries come from any thread; one lock keeps their lines whole.
    auto logFile = std::make_shared<std::ofstream>(file_.string() + ".log", std::ios::app);
    // The observer holds its own shares of the stream and the lock and does not capture `this`, so
    // a call running on another thread does not depend on the members of this object.
    logObserver_ = AppLog::shared().addObserver([logFile, lock = logLock_](const LogEntry& entry) {
        // The lock covers the flush as well, so an entry has left the stream's buffer before the
        // next one begins.
        std::lock_guard guard(*lock);
        std::string line = AppLog::exportLine(entry);
        // Adds the line end only when the exported text lacks one; testing for empty first keeps
        // `back()` off an empty string.
        if (line.empty() || line.back() != '\n') line += '\n';
        *logFile << line << std::flush;
    });
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, [this] { write(); });
}

StateDump::~StateDump() {
    // Qt drops the application's event filter by itself when this QObject is destroyed, but the
    // log observer has to be taken off by hand.
    if (logObserver_) AppLog::shared().removeObserver(*logObserver_);
}

void StateDump::watch(AppState& state) {
    state_ = &state;
    // A widget joins a window with a ChildAdded on its parent: the walk of the windows is made
    // again only after one, not on every write. One that goes is gone from its QPointer.
    QCoreApplication::instance()->installEventFilter(this);
    timer_.start();
}

bool StateDump::eventFilter(QObject* watched, QEvent* event) {
    // ChildAdded can arrive while the child is still being constructed, so nothing is asked of it
    // beyond whether it is a widget. The flag stays set until the next walk: fifty widgets added
    // between two dumps cost one walk.
    if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(event)->child()->isWidgetType())
        widgetsChanged_ = true;
    // The base class returns false, so the event goes on to its receiver; this filter only
    // watches.
    return QObject::eventFilter(watched, event);
}

const std::vector<StateDump::WalkedWindow>& StateDump::walkWindows() {
    std::vector<QWidget*> visible;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) visible.push_back(window);
    // Length and order count too: {A, B} against a walked {A} is a change. A walked window that
    // was destroyed is null and equals no visible one, which also forces a new walk.
    const bool sameWindows = std::equal(visible.begin(), visible.end(), walked_.begin(), walked_.end(),
                                        [](QWidget* window, const WalkedWindow& walked) { return walked.window == window; });
    if (sameWindows && !widgetsChanged_) return walked_;
    widgetsChanged_ = false;
    walked_.clear();
    for (QWidget* window : visible) {
        WalkedWindow walked{window, {}};
        // The search is recursive but returns descendants only, so the window itself is not among
        // its widgets.
        const auto children = window->findChildren<QWidget*>();
        walked.widgets.assign(children.begin(), children.end());
        walked_.push_back(std::move(walked));
    }
    ++walks_;
    return walked_;
}

// Needs `state_` set, which `write` checks first. The count of dumps must stay out of this object,
// since `write` compares it with the previous one to find out whether anything changed.
nlohmann::json StateDump::content() {
    nlohmann::json j;
    const auto lastKey = DeckSpeech::shared().lastDeckKeyAt;
    j["lastDeckKeyMs"] = lastKey ? nlohmann::json(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                      lastKey->time_since_epoch()).count())
                                 : nlohmann::json();
    j["deck"] = deckJson(makeDeckModel(*state_)->values());
    j["switcher"] = switcherJson(state_->switcher.get(), state_->replayAngle.get());
    j["recording"] = state_->engine.get().isRecording;
    j["editTool"] = rawValue(state_->editTool.get());
    j["editIn"] = optionalJson(state_->delayEditsModel.editIn.get());
    j["editOut"] = optionalJson(state_->delayEditsModel.editOut.get());
    j["timeline"] = {{"zoomSeconds", state_->delayEditsModel.timelineZoomSeconds.get()},
                     {"followsLive", state_->delayEditsModel.timelineFollowsLive.get()}};
    const auto& media = state_->switcherMediaCue.get();
    j["switcherMedia"] = media ? nlohmann::json{{"name", media->name}, {"playing", media->isPlaying},
                                                {"seconds", state_->clocks.switcherMediaPosition()}}
                               : nlohmann::json();
    // Stays null unless the services exist and have a preview player.
    j["previewMedia"] = nlohmann::json();
    if (const auto& engines = state_->services.get())
        if (MediaPlayer* player = engines->previewPlayer()) {
            const auto [status, seconds] = player->statusAndSeconds();
            j["previewMedia"] = {{"playing", status.isPlaying}, {"seconds", seconds}};
        }
    j["nextMarkerCategory"] = std::string(toString(state_->replayModel.nextMarkerCategory.get()));
    nlohmann::json edits = nlohmann::json::array();
    // Without a timeline the list is written empty, not null.
    if (const ProgramTimeline* timeline = state_->programTimeline())
        for (const EditDecision& edit : timeline->edits()) edits.push_back(std::string(edit.action.logWord()));
    j["edits"] = edits;
    nlohmann::json alerts = nlohmann::json::array();
    for (const OperatorAlert& alert : state_->alertsModel.alerts.get()) alerts.push_back(alert.title);
    j["alerts"] = alerts;
    // The main thread as Diagnostics shows it: busy in the last second, and its stalls so far.
    const PerfSnapshot perf = PerfMonitor::shared().snapshot();
    j["mainThread"] = {{"busy", perf.busyFraction}, {"stalls50", perf.stalls50}, {"stalls100", perf.stalls100},
                       {"longestStallMs", perf.maxStallMs}};
    j["windows"] = windowsJson();
    j["focus"] = focusJson();
    nlohmann::json controls = nlohmann::json::array(), texts = nlohmann::json::array();
    for (const WalkedWindow& walked : walkWindows())
        if (walked.window) addWindowControlsAndTexts(walked.window, walked.widgets, controls, texts);
    j["controls"] = std::move(controls);
    j["texts"] = std::move(texts);
    return j;
}

namespace {
// Through a rename, so that a reader never sees half a file.
void replaceFile(const std::filesystem::path& file, const std::string& text) {
    const std::filesystem::path temporary = file.string() + ".tmp";
    {
        // The inner block closes the stream, and so flushes it, before the rename. The temporary
        // file lies in the same folder as its target, which lets the rename replace the old file
        // in one step.
        std::ofstream out(temporary);
        out << text;
    }
    std::error_code error;
    // With the error code passed in, a failed rename does not throw on the writer thread; the
    // previous file then stays in place.
    std::filesystem::rename(temporary, file, error);
}
}  // namespace

void StateDump::write() {
    if (!state_) return;
    ++sequence_;
    nlohmann::json j = content();
    // Unchanged, the picture stays as it was written; only the count of dumps made moves on, in
    // the small file beside it, so that a reader still learns that a newer dump says the same.
    std::optional<std::string> picture;
    // The copy is kept before "sequence" is added; with the count inside, no two dumps would ever
    // compare equal. `written_` starts as null, so the first dump always differs.
    if (j != written_) {
        written_ = j;
        j["sequence"] = sequence_;
        picture = j.dump(1);
        ++rewrites_;
    }
    {
        std::lock_guard guard(pendingLock_);
        if (pending_) {
            // The writer has not taken the previous dump yet: it takes this one instead.
            if (picture) pending_->picture = std::move(picture);
            // Say dump 7 changed and still waits when an unchanged dump 8 arrives: the picture of
            // 7 is kept and goes out with count 8. The "sequence" inside the picture can therefore
            // be lower than the one in the small file.
            pending_->sequence = sequence_;
            return;
        }
        pending_ = Pending{std::move(picture), sequence_};
    }
    // Reached only when the mailbox was empty, so a slow drive does not pile up jobs: later dumps
    // merge into the waiting one and return above.
    writer_.async([this] { writePending(); });
}

void StateDump::writePending() {
    std::optional<Pending> taken;
    {
        // The lock is held for the swap alone and the files are written after it is released, so
        // `write` never waits for the drive. A dump made during that writing finds the mailbox
        // empty and queues a job of its own.
        std::lock_guard guard(pendingLock_);
        taken.swap(pending_);
    }
    if (!taken) return;
    // The picture first: a reader that sees the count finds a picture at least that new.
    if (taken->picture) replaceFile(file_, *taken->picture);
    replaceFile(sequenceFile(), std::to_string(taken->sequence));
}

void StateDump::waitForWrites() {
    // The queue runs its jobs in order, so an empty job waited for here ends after those queued
    // before it.
    writer_.sync([] {});
}

}  // namespace velmorant
