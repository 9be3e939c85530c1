#pragma once
// The right-hand monitor of the stage: what viewers receive. A monitor frame over the on-air
// picture (Program as handed to the outputs), with the Program state banner beside the title,
// the audience badge, a tally that tells hold and emergency apart, the slates while the delayed
// Program cannot run yet, the bypass warning, the chip row (clock, outputs, timecode) and the
// context menu with its Start Now question. Its rules are `ProgramMonitorRules`; the widget
// listens to the model values they read, and the chips to the clocks alone.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "base/Connection.h"
#include "base/Json.h"
#include "ui/stage/model/ProgramMonitorRules.h"

class QMenu;
class QMessageBox;

namespace velmorant {

class AppState;
class BypassChip;
class ClockLeafBinding;
class ClockChip;
class FitChooser;
class MonitorFrame;
class ProgramOutputsChip;
class ProgramBannerView;
class LiveMediaBar;
class VideoSurfaceHost;

class ProgramMonitor final : public QWidget {
public:
    ProgramMonitor(AppState& state, bool compact, std::optional<Date> bypassSince, bool placeholderPictures,
                   QWidget* parent = nullptr);
    ~ProgramMonitor() override;

    void setCompact(bool compact);
    bool compact() const { return compact_; }
    void setBypassSince(std::optional<Date> since);
    std::optional<Date> bypassSince() const { return bypassSince_; }
    /// The wall clock of the hold's start and the bypass age (the system clock unless set).
    void setClock(std::function<Date()> now) { now_ = std::move(now); }
    /// Runs `task` after `milliseconds` on the main thread (a Qt single-shot timer unless set).
    using Scheduler = std::function<void(int milliseconds, std::function<void()> task)>;
    void setScheduler(Scheduler schedule) { schedule_ = std::move(schedule); }
    /// Adds the entries after the monitor's own (the confidence monitors' menu).
    void setContextMenuEntries(std::function<void(QMenu&)> entries) { contextEntries_ = std::move(entries); }

    /// The context menu, built afresh.
    std::unique_ptr<QMenu> makeMenu();
    /// Asks "Start the program now?" with `message`; the answer "Start Now" starts the delay.
    void confirmStartNow(const std::string& message);
    /// The open question; none while it is not asked.
    QMessageBox* startNowQuestion() const;

    bool flash() const { return flash_; }
    std::optional<Date> holdStartedAt() const { return holdStartedAt_; }
    /// The base slate as last derived (before its resolve hook).
    const std::optional<MonitorSlate>& baseSlate() const { return slate_; }
    MonitorTally tally() const { return tally_; }
    /// Re-reads the bypass chip's age (its one-second tick).
    void refreshBypass();

    MonitorFrame* frame() const { return frame_; }
    VideoSurfaceHost* surface() const { return surface_; }
    ProgramBannerView* banner() const { return banner_; }
    FitChooser* audience() const { return audience_; }
    BypassChip* bypassChip() const { return bypass_; }
    ClockChip* clockChip() const { return clock_; }
    ClockChip* timecodeChip() const { return timecode_; }
    ProgramOutputsChip* outputsChip() const { return outputs_; }
    QWidget* chipRow() const { return chipRow_; }
    LiveMediaBar* liveMediaBar() const { return mediaBar_; }
    /// Times the monitor derived its state from the model.
    int derivations() const { return derivations_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Overlay;

    void modelChanged();
    void sourceChanged();
    void trackHold();
    void placeOverlay();
    void buildAudience();
    void applyBanner();

    AppState& state_;
    bool compact_;
    std::optional<Date> bypassSince_;
    std::function<Date()> now_;
    Scheduler schedule_;
    std::function<void(QMenu&)> contextEntries_;

    ProgramMonitorInputs inputs_;
    bool derived_ = false;
    std::optional<MonitorSlate> slate_;
    MonitorTally tally_ = MonitorTally::neutral;
    bool flash_ = false;
    int flashGeneration_ = 0;
    std::optional<ProgramSource> lastSource_;
    std::optional<Date> holdStartedAt_;
    bool appeared_ = false;
    bool timecodeFits_ = true;

    MonitorFrame* frame_ = nullptr;
    VideoSurfaceHost* surface_ = nullptr;
    ProgramBannerView* banner_ = nullptr;
    FitChooser* audience_ = nullptr;
    Overlay* overlay_ = nullptr;
    BypassChip* bypass_ = nullptr;
    QWidget* chipRow_ = nullptr;
    ClockChip* clock_ = nullptr;
    ClockChip* timecode_ = nullptr;
    ProgramOutputsChip* outputs_ = nullptr;
    LiveMediaBar* mediaBar_ = nullptr;
    QTimer bypassTick_;
    QPointer<QMessageBox> question_;
    std::unique_ptr<ClockLeafBinding> summary_;
    int derivations_ = 0;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
