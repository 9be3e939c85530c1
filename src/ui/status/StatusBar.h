#pragma once
// The deck's status bar: one lamp chip per concern that matters now, fitted to the width in the
// first of three row styles that fits (titles and all values; no titles; only essential values),
// then the workspace picker and the Settings button. It rebuilds its lamps only when a model value
// they read changes and applies only what differs; the moving figures live in the chips' own
// value labels, so a clock tick never reaches the bar. It also keeps the dropped-frames warning:
// set by its watcher when the count rises, cleared a minute after the latest rise.
#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include <QTimer>
#include <QWidget>

#include "app/Workspace.h"
#include "base/Connection.h"
#include "ui/kit/model/ShelfTab.h"
#include "ui/status/LampValues.h"
#include "ui/status/LampView.h"
#include "ui/status/model/StatusLampTable.h"

class QHBoxLayout;
class QToolButton;

namespace velmorant {

class AppSettings;
class Clocks;
class Meters;
class OperatorActions;
class ProgramStatusQueries;
class ReplayActionsModel;
class WorkspacePicker;
struct DiagnosticsState;
class MediaModel;
struct MediaState;
struct OutputsState;
struct ProgramState;
struct RecordingState;
struct StreamingState;
struct WindowState;

/// What the bar reads and hands its chips: the parts its lamps are read from and follow (the
/// library among them, where the emergency's fallback picture is), the
/// diagnostics its dropped-frames watcher and live values follow, the actions and window state
/// the chips reach, the clocks, and the workspace choice of its picker (bound to the model, which
/// the workspace switch adjusts the deck focus of).
struct StatusBarSources {
    OperatorActions& actions;
    const ProgramStatusQueries& status;
    RecordingState& recording;
    ProgramState& program;
    StreamingState& streaming;
    OutputsState& outputs;
    MediaState& media;
    MediaModel& mediaModel;
    DiagnosticsState& diagnostics;
    WindowState& window;
    ReplayActionsModel& replay;
    Meters& meters;
    AppSettings& settings;
    Clocks& clocks;
    std::function<void(Workspace)> selectWorkspace;

    template <class Model>
    static StatusBarSources of(Model& model) {
        return {model,
                model,
                model,
                model,
                model,
                model,
                model,
                model.mediaModel,
                model,
                model,
                model.replayModel,
                model.meters,
                model.settings(),
                model.clocks,
                [&model](Workspace workspace) { WorkspaceSwitcher::select(workspace, &model); }};
    }
};

class StatusBar : public QWidget {
public:
    using Clock = std::chrono::steady_clock;

    struct RowStyle {
        bool titles = true;
        bool allValues = true;
        bool operator==(const RowStyle&) const = default;
    };
    /// Tried in this order; the last one when none fits.
    static constexpr std::array<RowStyle, 3> rowStyles{RowStyle{true, true}, RowStyle{false, true}, RowStyle{false, false}};
    /// The interface key of "Always show all status items".
    static constexpr const char* showAllKey = "deck.status.showAll";
    /// How long the dropped-frames lamp warns after the latest rise.
    static constexpr std::chrono::seconds droppedWarningDuration{60};
    static constexpr int lampAreaHeight = 28;

    /// `plain`: chips without buttons (also whenever the process runs a snapshot).
    StatusBar(StatusBarSources sources, std::function<void(ShelfTab)> onOpenTab, bool plain, QWidget* parent = nullptr);
    /// The same over a model that is all of those parts (the application's).
    template <class Model>
    StatusBar(Model& model, std::function<void(ShelfTab)> onOpenTab, bool plain, QWidget* parent = nullptr)
        : StatusBar(StatusBarSources::of(model), std::move(onOpenTab), plain, parent) {}
    ~StatusBar() override;

    /// Opens an inspector tab through the bar's action.
    void openTab(ShelfTab tab) const;
    bool plain() const { return plain_; }
    /// Opens the Settings window (the chips write the page first).
    void setOpenSettings(std::function<void()> openSettings);
    WorkspacePicker* workspacePicker() const { return picker_; }

    static std::vector<StatusLampID> visibleLamps(const StatusLampInputs& state, bool showAll) {
        return StatusLamps::visibleLamps(state, showAll);
    }
    static std::pair<std::string, LampTone> diskTimeLeft(double seconds) { return StatusLamps::diskTimeLeft(seconds); }

    const std::vector<Lamp>& lamps() const { return lamps_; }
    /// The chips, in their order.
    std::vector<LampView*> chips() const;
    LampView* chip(StatusLampID id) const;
    RowStyle rowStyle() const { return style_; }
    /// The row's width in `style` for the lamps shown now, padding and trailing items included.
    int widthFor(RowStyle style) const;
    QToolButton* settingsButton() const { return settings_; }

    // ---- The dropped-frames warning.
    std::optional<Clock::time_point> droppedRoseAt() const { return droppedRoseAt_; }
    /// Sets (or clears) the moment and restarts the clearing timer from it.
    void setDroppedRoseAt(std::optional<Clock::time_point> roseAt);
    /// The clock the warning is measured on; tests use a manual one.
    void setClock(std::function<Clock::time_point()> clock) { clock_ = std::move(clock); }
    /// What the clearing timer does when it fires: clears a moment a minute old, else waits for
    /// the rest of the minute.
    void expireDroppedWarning();
    const QTimer& warningTimer() const { return warningTimer_; }

    /// How often the bar rebuilt its chips and repainted itself (a clock tick adds neither).
    int rebuilds() const { return rebuilds_; }
    int paints() const { return paints_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void fit();
    bool showAll() const;

    StatusLampParts lampParts() const;

    StatusBarSources s_;
    std::function<void(ShelfTab)> onOpenTab_;
    std::function<void()> openSettings_;
    bool plain_;
    std::vector<Lamp> lamps_;
    std::vector<LampView*> chips_;
    RowStyle style_;
    QWidget* content_ = nullptr;
    QHBoxLayout* row_ = nullptr;
    WorkspacePicker* picker_ = nullptr;
    QToolButton* settings_ = nullptr;
    DroppedFramesWatcher watcher_;
    std::optional<Clock::time_point> droppedRoseAt_;
    std::function<Clock::time_point()> clock_ = [] { return Clock::now(); };
    QTimer warningTimer_;
    int rebuilds_ = 0;
    int paints_ = 0;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
