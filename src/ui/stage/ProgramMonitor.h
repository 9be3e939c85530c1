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
#include <utility>
#include <vector>

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "app/AppStateKeyboard.h"
#include "base/Connection.h"
#include "base/Json.h"
#include "base/WholeModelFor.h"
#include "ui/stage/MediaCueBars.h"
#include "ui/stage/ProgramBannerView.h"
#include "ui/stage/ProgramMenu.h"
#include "ui/stage/model/MonitorChannel.h"
#include "ui/stage/model/ProgramMonitorRules.h"

class QMenu;
class QMessageBox;

namespace velmorant {

class AppSettings;
class BypassChip;
class ClockLeafBinding;
class ClockChip;
class Clocks;
class DelayEditsModel;
class FitChooser;
class FootageQueries;
class MediaQueries;
class MonitorFrame;
class OperatorActions;
class ProgramOutputsChip;
class ProgramStatusQueries;
class ReplayActionsModel;
class VideoSurfaceHost;
struct MediaState;
struct OutputsState;
struct ProgramState;
struct RecordingState;
struct StreamingState;
struct SwitchingState;

/// What the Program monitor reads: its rules' inputs (the Program status and state, the
/// recording, the delay edits, the archive, the settings), the chips' clocks, media, footage and
/// outputs, the Live media cue, the on-air picture, the live media bar's own parts, the menu's
/// media answers and switch of Program, and how the Program state banner is made.
struct ProgramMonitorSources {
    using MakeBanner =
        std::function<ProgramBannerView*(bool compact, std::optional<Date> heldSince, std::optional<Date> bypassSince)>;

    OperatorActions& actions;
    const ProgramStatusQueries& status;
    MediaQueries& mediaQueries;
    const FootageQueries& footage;
    ProgramState& program;
    RecordingState& recording;
    MediaState& media;
    StreamingState& streaming;
    OutputsState& outputs;
    SwitchingState& switching;
    DelayEditsModel& delayEdits;
    ReplayActionsModel& replay;
    AppSettings& settings;
    Clocks& clocks;
    MonitorPictures pictures;
    LiveMediaBarSources mediaBar;
    ProgramMenuItems::SourceSwitch switchSource;
    MakeBanner makeBanner;

    template <class Model>
    static ProgramMonitorSources of(Model& model) {
        return {model,
                model,
                model,
                model,
                model,
                model,
                model,
                model,
                model,
                model,
                model.delayEditsModel,
                model.replayModel,
                model.settings(),
                model.clocks,
                monitorPictures(model),
                LiveMediaBarSources::of(model),
                [&model](ProgramSource source) { setProgramSourceManually(model, source); },
                [&model](bool compact, std::optional<Date> heldSince, std::optional<Date> bypassSince) {
                    return makeProgramBanner(model, compact, heldSince, bypassSince);
                }};
    }
};

class ProgramMonitor final : public QWidget {
public:
    ProgramMonitor(const ProgramMonitorSources& sources, bool compact, std::optional<Date> bypassSince,
                   bool placeholderPictures, QWidget* parent = nullptr);
    /// The same over a model that is all of those parts (the application's).
    template <class Model>
        requires WholeModelFor<Model, ProgramMonitorSources>
    ProgramMonitor(Model& model, bool compact, std::optional<Date> bypassSince, bool placeholderPictures,
                   QWidget* parent = nullptr)
        : ProgramMonitor(ProgramMonitorSources::of(model), compact, bypassSince, placeholderPictures, parent) {}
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
    void changeEvent(QEvent* event) override;

private:
    class Overlay;

    void modelChanged();
    void sourceChanged();
    void trackHold();
    void placeOverlay();
    void buildAudience();
    /// The icon-only audience badge in the ink of the monitor's appearance.
    void applyAudienceIcon();
    void applyBanner();

    ProgramMonitorSources sources_;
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
