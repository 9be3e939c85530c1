#pragma once
// The diagnostics pane: the uptime, the nineteen engine figures, the recent log filtered by level,
// and Export Log…. While the pane is not shown (inactive) its header, figures and log keep what
// they showed and read nothing from the model; becoming active shows live values at once. A focus
// request (DiagnosticsFocusRequest) brings one figure into view, focuses it and, unless reduce
// motion is on, highlights it for 2.5 s; the scroll and the highlight's fades are animated unless
// reduce motion is on. Main thread only.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/Connection.h"
#include "control/DiagnosticsFocusInbox.h"
#include "diagnostics/AppLog.h"
#include "ui/alerts/model/DiagnosticStats.h"
#include "ui/shelf/ShelfPanes.h"

class QListView;
class QPropertyAnimation;
class QScrollArea;

namespace velmorant {

class AlertsModel;
class DiagnosticStatCell;
class DiagnosticsLogDelegate;
class DiagnosticsLogFilter;
class DiagnosticsLogModel;
class InspectorPaneHeader;
class OperatorActions;
class SegmentedControl;
struct DiagnosticsState;
struct RecordingState;

class DiagnosticsView final : public ShelfPane {
public:
    DiagnosticsView(DiagnosticsState& diagnostics, RecordingState& recording, AlertsModel& alerts,
                    OperatorActions& actions, QWidget* parent = nullptr);
    ~DiagnosticsView() override;

    void setActive(bool active) override;
    /// Takes a pending focus request (`now`: the inbox's clock) and acts on it.
    void consume(DiagnosticsFocusInbox::Clock::time_point now);
    /// The clock `consume` reads when a request arrives; tests set their own.
    void setClock(std::function<DiagnosticsFocusInbox::Clock::time_point()> clock) { clock_ = std::move(clock); }

    // ---- What tests read.
    QString statusText() const;
    QListView* logList() const { return log_; }
    SegmentedControl* levelPicker() const { return levels_; }
    DiagnosticsLogFilter* logFilter() const { return filter_; }
    /// Chooses the segment of `level` (debug, info, warning, error).
    void chooseLevel(LogLevel level);
    DiagnosticsLogDelegate* logDelegate() const { return delegate_; }
    const std::vector<DiagnosticStat>& shownStats() const { return shown_; }
    DiagnosticStatCell* statCell(const std::string& id) const;
    /// The statistics area's scroll position that centres the figure `id` (clamped to the range).
    int scrollTarget(const std::string& id) const;
    const std::optional<std::string>& highlighted() const { return highlighted_; }
    int highlightGeneration() const { return highlightGeneration_; }
    /// The end of the highlight numbered `generation` (its 2.5 s timer): clears the highlight
    /// unless a newer one has begun.
    void endHighlight(int generation);
    QScrollArea* statsArea() const { return statsArea_; }
    /// Figure texts changed since the pane was made (an unchanged figure changes none).
    int labelWrites() const { return labelWrites_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshStatus();
    void refreshStats();
    void refreshLog();
    void placeStats();
    void setHighlight(const std::optional<std::string>& id, bool animated);

    DiagnosticsState& diagnosticsState_;
    RecordingState& recording_;
    AlertsModel& alerts_;
    OperatorActions& actions_;
    std::function<DiagnosticsFocusInbox::Clock::time_point()> clock_;
    InspectorPaneHeader* header_;
    QScrollArea* statsArea_;
    QWidget* grid_;
    std::vector<DiagnosticStatCell*> cells_;
    QPropertyAnimation* scroll_;
    std::vector<DiagnosticStat> shown_;
    QListView* log_;
    DiagnosticsLogDelegate* delegate_;
    DiagnosticsLogModel* logModel_;
    DiagnosticsLogFilter* filter_;
    SegmentedControl* levels_;
    Connection levelChoice_;
    std::optional<std::string> highlighted_;
    int highlightGeneration_ = 0;
    int columns_ = 0;
    int labelWrites_ = 0;
    Connection diagnostics_, perf_, engine_, recentLog_, focus_;
};

}  // namespace velmorant
