#include "app/StateDump.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QLineEdit>
#include <QWidget>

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
#include "media/MediaPlayer.h"
#include "program/SwitcherState.h"
#include "timeline/EditTool.h"

namespace velmorant {

namespace {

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
    j["markers"] = v.markers.size();
    nlohmann::json categories = nlohmann::json::array();
    for (const ReplayMarker& marker : v.markers) categories.push_back(std::string(toString(marker.category)));
    j["markerCategories"] = categories;
    return j;
}

nlohmann::json switcherJson(const SwitcherState& s, const std::optional<Uuid>& angle) {
    nlohmann::json inputs = nlohmann::json::array();
    std::optional<std::string> live, preview, angleName;
    for (const SwitcherInputState& input : s.inputs) {
        inputs.push_back({{"number", input.number}, {"name", input.name}, {"signal", input.hasSignal},
                          {"gainDB", input.audio.gainDB}, {"muted", input.audio.muted}});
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
        if (!window->isVisible()) continue;
        list.push_back({{"title", window->windowTitle().toStdString()},
                        {"class", window->metaObject()->className()},
                        {"active", window->isActiveWindow()},
                        {"minimized", window->isMinimized()}});
    }
    return list;
}

// The controls on screen (buttons, sliders, the items of open menus) by their text or accessible
// name, with their middle in screen pixels, so that the suite clicks them wherever they are.
nlohmann::json controlsJson() {
    nlohmann::json list = nlohmann::json::array();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) continue;
        std::vector<const QWidget*> menus;
        if (qobject_cast<const QMenu*>(window)) menus.push_back(window);
        for (const QMenuBar* bar : window->findChildren<QMenuBar*>())
            if (bar->isVisible()) menus.push_back(bar);
        for (const QWidget* menu : menus) {
            for (QAction* action : menu->actions()) {
                if (action->isSeparator() || !action->isVisible() || action->text().isEmpty()) continue;
                const auto* asMenu = qobject_cast<const QMenu*>(menu);
                const QRect place = asMenu ? asMenu->actionGeometry(action)
                                           : static_cast<const QMenuBar*>(menu)->actionGeometry(action);
                const QPoint middle = menu->mapToGlobal(place.center());
                list.push_back({{"name", action->text().remove('&').toStdString()}, {"x", middle.x()},
                                {"y", middle.y()}, {"width", place.width()}, {"enabled", action->isEnabled()},
                                {"checked", action->isChecked()}});
            }
        }
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            const auto* button = qobject_cast<const QAbstractButton*>(widget);
            if (!button && !qobject_cast<const QAbstractSlider*>(widget)) continue;
            if (!widget->isVisible()) continue;
            QString name = widget->accessibleName();
            if (name.isEmpty() && button) name = button->text();
            if (name.isEmpty()) continue;
            const QPoint middle = widget->mapToGlobal(widget->rect().center());
            list.push_back({{"name", name.toStdString()}, {"x", middle.x()}, {"y", middle.y()},
                            {"width", widget->width()}, {"enabled", widget->isEnabled()},
                            {"checked", button && button->isChecked()}});
        }
    }
    return list;
}

// What the windows say besides their controls: each visible label's text, and the accessible
// name of each other visible widget that has one (painted views: chips, lamps, bands), with the
// widget's object name, so that the suite reads the deck's words wherever they are drawn.
nlohmann::json textsJson() {
    nlohmann::json list = nlohmann::json::array();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) continue;
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QAbstractSlider*>(widget)) continue;
            if (!widget->isVisible()) continue;
            const auto* label = qobject_cast<const QLabel*>(widget);
            QString text = widget->accessibleName();
            if (label && !label->text().isEmpty()) text = label->text();
            if (text.isEmpty()) continue;
            list.push_back({{"text", text.toStdString()}, {"object", widget->objectName().toStdString()},
                            {"window", window->windowTitle().toStdString()}});
        }
    }
    return list;
}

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
    logObserver_ = AppLog::shared().addObserver([logFile, lock = logLock_](const LogEntry& entry) {
        std::lock_guard guard(*lock);
        std::string line = AppLog::exportLine(entry);
        if (line.empty() || line.back() != '\n') line += '\n';
        *logFile << line << std::flush;
    });
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, [this] { write(); });
}

StateDump::~StateDump() {
    if (logObserver_) AppLog::shared().removeObserver(*logObserver_);
}

void StateDump::watch(AppState& state) {
    state_ = &state;
    timer_.start();
}

void StateDump::write() {
    if (!state_) return;
    nlohmann::json j;
    j["sequence"] = ++sequence_;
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
    j["previewMedia"] = nlohmann::json();
    if (const auto& engines = state_->services.get())
        if (MediaPlayer* player = engines->previewPlayer()) {
            const auto [status, seconds] = player->statusAndSeconds();
            j["previewMedia"] = {{"playing", status.isPlaying}, {"seconds", seconds}};
        }
    j["nextMarkerCategory"] = std::string(toString(state_->replayModel.nextMarkerCategory.get()));
    nlohmann::json edits = nlohmann::json::array();
    if (const ProgramTimeline* timeline = state_->programTimeline())
        for (const EditDecision& edit : timeline->edits()) edits.push_back(std::string(edit.action.logWord()));
    j["edits"] = edits;
    nlohmann::json alerts = nlohmann::json::array();
    for (const OperatorAlert& alert : state_->alertsModel.alerts.get()) alerts.push_back(alert.title);
    j["alerts"] = alerts;
    j["windows"] = windowsJson();
    j["focus"] = focusJson();
    j["controls"] = controlsJson();
    j["texts"] = textsJson();
    const std::filesystem::path temporary = file_.string() + ".tmp";
    {
        std::ofstream out(temporary);
        out << j.dump(1);
    }
    std::error_code error;
    std::filesystem::rename(temporary, file_, error);
}

}  // namespace velmorant
