/*
 * Lays out the diagnostics pane, a scrolling grid of figures above a filtered log list, and keeps
 * both in step with the app's state. Subscriptions refresh the figures and the log only while the
 * pane is active, and setActive() catches up on what was skipped. placeStats() fits the grid's
 * columns and the height of the figures' area to the pane. Requests to focus a figure wait in a
 * shared inbox until consume() takes one, scrolls to its cell, gives it focus and, unless motion
 * is reduced, lights it for a while.
 */
#include "ui/alerts/DiagnosticsView.h"

#include <algorithm>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AlertsModel.h"
#include "app/DiagnosticsState.h"
#include "app/RecordingState.h"
#include "capture/TimeFormatter.h"
#include "control/DeckRequests.h"
#include "control/OperatorActions.h"
#include "ui/alerts/DiagnosticStatCell.h"
#include "ui/alerts/model/DiagnosticsLogModel.h"
#include "ui/alerts/model/DiagnosticsPaneGeometry.h"
#include "ui/alerts/DiagnosticsLogRow.h"
#include "ui/kit/model/AccessibilitySettings.h"
#include "ui/kit/ControlAccessibility.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/InspectorPane.h"
#include "ui/kit/RoleInk.h"
#include "ui/kit/ControlSize.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/kit/QtText.h"

namespace velmorant {

namespace {

constexpr int highlightMilliseconds = 2500;
constexpr int scrollMilliseconds = 250;
constexpr double initialStatsHeight = 260;

struct LevelSegment {
    const char* text;
    LogLevel level;
};
// The order is that of the picker's segments: the index it reports is used directly in this array.
constexpr std::array<LevelSegment, 4> levelSegments{
    {{"Debug", LogLevel::debug}, {"Info", LogLevel::info}, {"Warnings", LogLevel::warning}, {"Errors", LogLevel::error}}};

int levelIndex(LogLevel level) {
    for (size_t i = 0; i < levelSegments.size(); ++i)
        if (levelSegments[i].level == level) return int(i);
    // A level without a segment, such as notice, leaves the picker with nothing selected.
    return SegmentedControl::noSelection;
}

}  // namespace

DiagnosticsView::DiagnosticsView(DiagnosticsState& diagnostics, RecordingState& recording, AlertsModel& alerts,
                                 OperatorActions& actions, QWidget* parent)
    : ShelfPane(parent),
      diagnosticsState_(diagnostics),
      recording_(recording),
      alerts_(alerts),
      actions_(actions),
      clock_([] { return DiagnosticsFocusInbox::Clock::now(); }) {
    setObjectName("DiagnosticsView");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new InspectorPaneHeader("Diagnostics", QString(), this);
    column->addWidget(header_);

    // The figures.
    statsArea_ = new QScrollArea(this);
    statsArea_->setWidgetResizable(true);
    statsArea_->setFrameShape(QFrame::NoFrame);
    // Created without a parent; setWidget() below hands it to the scroll area, which then owns it.
    grid_ = new QWidget;
    // The box keeps 12 around its grid and the grid 4 around the texts; each cell's highlight
    // fill reaches 6 beyond its texts, so the cells sit 6 further out and 12 closer together.
    constexpr int fill = DiagnosticStatCell::fillMargin;
    auto* box = new QVBoxLayout(grid_);
    // With a fill of 6 the margins are 12 + 4 - 6 = 10, so the texts inside a cell start 16 from
    // the edge.
    box->setContentsMargins(12 + 4 - fill, 0, 12 + 4 - fill, 12 + 4 - fill);
    // Here 4 - 6 is -2, so 0 is used: a box layout treats a negative spacing as unset and falls
    // back on the style's.
    box->setSpacing(4 - fill > 0 ? 4 - fill : 0);
    auto* engineTitle = new QLabel("Engine", grid_);
    engineTitle->setFont(Fonts::headline());
    engineTitle->setContentsMargins(fill - 4, 0, 0, 0);
    markAsHeading(engineTitle);
    box->addWidget(engineTitle);
    auto* cells = new QGridLayout;
    cells->setContentsMargins(0, 0, 0, 0);
    // A gap of 16 - 12 = 4 between cells, plus the 6 each cell keeps on either side, leaves 16
    // between their texts.
    cells->setHorizontalSpacing(16 - 2 * fill);
    cells->setVerticalSpacing(12 - 2 * fill);
    // placeStats() fetches this grid as item 1 of the box, after the title. An item inserted ahead
    // of it would break that lookup.
    box->addLayout(cells);
    box->addStretch(1);
    // The cells are only created here; placeStats() puts them into the grid, once the number of
    // columns is known.
    for (size_t i = 0; i < DiagnosticStat::ids().size(); ++i) cells_.push_back(new DiagnosticStatCell(grid_));
    statsArea_->setWidget(grid_);
    // One animation drives the scroll bar's value for every jump, so a new request can stop the
    // one still running.
    scroll_ = new QPropertyAnimation(statsArea_->verticalScrollBar(), "value", this);
    scroll_->setDuration(scrollMilliseconds);
    scroll_->setEasingCurve(QEasingCurve::InOutCubic);
    column->addWidget(statsArea_);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    // The log's header with the level picker.
    auto* logHeader = new QHBoxLayout;
    logHeader->setContentsMargins(12, 8, 12, 8);
    logHeader->setSpacing(8);
    auto* logTitle = new QLabel("Log", this);
    logTitle->setFont(Fonts::headline());
    markAsHeading(logTitle);
    logHeader->addWidget(logTitle);
    logHeader->addStretch(1);
    QStringList titles;
    for (const auto& segment : levelSegments) titles << segment.text;
    levels_ = new SegmentedControl(titles, this);
    levels_->setObjectName("levelPicker");
    levels_->setToolTip("Show. The lowest log level listed.");
    levels_->setAccessibleName("Minimum log level");
    applyControlSize(levels_, ControlSize::small);
    levels_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    levels_->setCurrentIndex(levelIndex(LogLevel::info));
    logHeader->addWidget(levels_);
    column->addLayout(logHeader);

    logModel_ = new DiagnosticsLogModel(this);
    filter_ = new DiagnosticsLogFilter(this);
    filter_->setSourceModel(logModel_);
    log_ = new QListView(this);
    delegate_ = new DiagnosticsLogDelegate(log_);
    log_->setItemDelegate(delegate_);
    // Entries pass from the log model through the level filter to the list, so the list's row
    // numbers are the filter's, not the log's.
    log_->setModel(filter_);
    log_->setAlternatingRowColors(true);
    log_->setUniformItemSizes(true);
    log_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    log_->setFont(Fonts::callout());
    log_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The only stretch in the column: the list takes the height that the figures and the bars
    // leave.
    column->addWidget(log_, 1);
    // Rows are drawn, not editable text: the selected rows copy as lines instead.
    auto* copy = new QShortcut(QKeySequence::Copy, log_);
    // The shortcut works only while the list itself has focus, so Copy elsewhere in the window is
    // left alone.
    copy->setContext(Qt::WidgetShortcut);
    connect(copy, &QShortcut::activated, this, [this] {
        QStringList lines;
        QModelIndexList rows = log_->selectionModel()->selectedRows();
        // The selection model does not promise row order. Rows picked as 7 and then 3 are copied
        // as 3, 7, the order shown on screen.
        std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
        for (const QModelIndex& row : rows) lines << row.data(Qt::DisplayRole).toString();
        QApplication::clipboard()->setText(lines.join('\n'));
    });
    levelChoice_ = levels_->connectChange([this](int index) { chooseLevel(levelSegments[size_t(index)].level); });

    auto* bottom = new InspectorBottomBar(this);
    auto* exportButton = new QPushButton("Export Log\u2026", bottom);
    exportButton->setToolTip("Export Log. Saves the diagnostics log to a file.");
    exportButton->setAccessibleDescription("Saves the diagnostics log to a file");
    connect(exportButton, &QPushButton::clicked, this, [this] { actions_.exportDiagnosticsLog(); });
    bottom->addControl(exportButton);
    column->addWidget(bottom);

    diagnostics_ = diagnosticsState_.diagnostics.connect([this](const DiagnosticsSnapshot&) {
        // An inactive pane skips the work; setActive() reads the current state when the pane comes
        // back, so nothing has to be queued.
        if (!isActive()) return;
        refreshStatus();
        refreshStats();
    });
    perf_ = diagnosticsState_.perf.connect([this](const PerfSnapshot&) {
        if (isActive()) refreshStats();
    });
    engine_ = recording_.engine.connect([this](const EngineStatus&) {
        if (isActive()) refreshStats();
    });
    recentLog_ = alerts_.recentLog.connect([this](const std::vector<LogEntry>&) {
        if (isActive()) refreshLog();
    });
    // Posted on any thread; acted on in the main loop.
    focus_ = DiagnosticsFocusRequest::observe([this](const std::string&) {
        // The id passed to the observer is not used: consume() takes the request from the inbox.
        // If the pane is inactive, the request is left there for the next activation.
        QMetaObject::invokeMethod(this, [this] {
            if (isActive()) consume(clock_());
        }, Qt::QueuedConnection);
    });

    // The first fill runs whether or not the pane is active, so the cells have their ids and texts
    // before placeStats() measures the content.
    refreshStatus();
    refreshStats();
    placeStats();
    // The first listing starts at the top.
    logModel_->follow(alerts_.recentLog());
}

DiagnosticsView::~DiagnosticsView() = default;

QString DiagnosticsView::statusText() const { return header_->shownStatus(); }

void DiagnosticsView::chooseLevel(LogLevel level) {
    levels_->setCurrentIndex(levelIndex(level));
    // The filter takes the level even when no segment matches it, so notice filters the list while
    // the picker shows no choice.
    filter_->setMinimumLevel(level);
}

void DiagnosticsView::setActive(bool active) {
    // Read before the base class stores the new state; only a change from inactive to active
    // refreshes the pane.
    const bool was = isActive();
    ShelfPane::setActive(active);
    if (!active || was) return;
    refreshStatus();
    refreshStats();
    refreshLog();
    // Deferred to the next turn of the event loop, so that pending layout can settle before a
    // scroll target is computed. The pane may be deactivated in between, hence the second check.
    QTimer::singleShot(0, this, [this] {
        if (isActive()) consume(clock_());
    });
}

void DiagnosticsView::showEvent(QShowEvent* event) {
    ShelfPane::showEvent(event);
    // The figures count in the content's height only once they are shown.
    placeStats();
    // setActive() may have scheduled the same call; whichever runs second returns at once if the
    // inbox has nothing more to give.
    QTimer::singleShot(0, this, [this] {
        if (isActive()) consume(clock_());
    });
}

void DiagnosticsView::resizeEvent(QResizeEvent* event) {
    ShelfPane::resizeEvent(event);
    placeStats();
}

void DiagnosticsView::refreshStatus() {
    header_->setStatus("Uptime " + q(TimeFormatter::hms(diagnosticsState_.diagnostics().uptimeSeconds)));
}

void DiagnosticsView::refreshStats() {
    // Figures and cells are paired by position, and the loop below stops at the shorter of the
    // two. Each cell takes its id from the figure, which is how statCell() finds it later.
    std::vector<DiagnosticStat> stats = DiagnosticStat::stats(diagnosticsState_.diagnostics(), diagnosticsState_.perf(), recording_.engine());
    // A cell whose figure is unchanged does nothing; a changed one repaints itself alone.
    for (size_t i = 0; i < stats.size() && i < cells_.size(); ++i) labelWrites_ += cells_[i]->setStat(stats[i]);
    shown_ = std::move(stats);
}

void DiagnosticsView::refreshLog() {
    const auto& log = alerts_.recentLog();
    // Read before follow() updates the model, as the count is needed from before the change.
    const int before = logModel_->rowCount();
    logModel_->follow(log);
    if (log.empty() || int(log.size()) == before) return;
    // Follow the newest entry when the filter lists it; otherwise stay where the list is.
    if (int(log.back().level) >= int(filter_->minimumLevel())) log_->scrollToBottom();
}

void DiagnosticsView::placeStats() {
    const bool narrow = DiagnosticsPaneGeometry::narrow(width());
    // Set on every call, as the rows depend on the same width as the columns; the delegate ignores
    // an unchanged value.
    delegate_->setNarrow(narrow);
    const int columns = narrow ? 2 : 4;
    if (columns != columns_) {
        auto* layout = static_cast<QGridLayout*>(grid_->layout()->itemAt(1)->layout());
        // Removing a widget from a layout does not delete it: the cells stay children of the grid
        // widget and are added again below.
        for (auto* cell : cells_) layout->removeWidget(cell);
        // Runs over the larger of the old and new counts. Going from 4 columns to 2, columns 2 and
        // 3 get stretch 0; otherwise they would keep claiming width while empty.
        for (int column = 0; column < std::max(columns, columns_); ++column)
            layout->setColumnStretch(column, column < columns ? 1 : 0);
        columns_ = columns;
        // Fills row by row: cell 5 goes to row 1, column 1 in four columns, and to row 2, column 1
        // in two.
        for (size_t i = 0; i < cells_.size(); ++i)
            layout->addWidget(cells_[i], int(i) / columns, int(i) % columns, Qt::AlignTop);
    }
    // The scroll area does not follow its content's new minimum by itself: a grid of more rows
    // would be squeezed into the old height.
    grid_->layout()->activate();
    // Read after the layout is activated, so that the rows just placed are counted.
    grid_->setMinimumHeight(grid_->layout()->minimumSize().height());
    const double content = grid_->sizeHint().height() > 0 ? grid_->sizeHint().height() : initialStatsHeight;
    statsArea_->setFixedHeight(int(DiagnosticsPaneGeometry::statsAreaHeight(height(), content)));
}

DiagnosticStatCell* DiagnosticsView::statCell(const std::string& id) const {
    // Searches by the figure shown now, so an id is found only once refreshStats() has given it to
    // a cell.
    for (auto* cell : cells_)
        if (cell->stat().id == id) return cell;
    return nullptr;
}

int DiagnosticsView::scrollTarget(const std::string& id) const {
    const DiagnosticStatCell* cell = statCell(id);
    // An unknown id yields the present position, so the caller scrolls nowhere.
    if (!cell) return statsArea_->verticalScrollBar()->value();
    // Measured in the grid widget's coordinates, which do not shift as the area scrolls.
    const int centre = cell->mapTo(grid_, QPoint(0, cell->height() / 2)).y();
    const QScrollBar* bar = statsArea_->verticalScrollBar();
    // Centres the cell as far as the bar allows: a centre at 300 in a viewport of 200 asks for
    // 200, which a maximum of 150 cuts to 150.
    return std::clamp(centre - statsArea_->viewport()->height() / 2, bar->minimum(), bar->maximum());
}

void DiagnosticsView::consume(DiagnosticsFocusInbox::Clock::time_point now) {
    const auto id = DiagnosticsFocusInbox::shared().take(now);
    // An id that names no known figure is dropped here, though it has already been taken from the
    // inbox.
    if (!id || !DiagnosticStat::ids().contains(*id)) return;
    DiagnosticStatCell* cell = statCell(*id);
    if (!cell) return;
    const bool still = AccessibilitySettings::current().reduceMotion();
    // A scroll still running would go on writing the bar's value over the new target.
    scroll_->stop();
    const int target = scrollTarget(*id);
    if (still) {
        statsArea_->verticalScrollBar()->setValue(target);
    } else {
        scroll_->setStartValue(statsArea_->verticalScrollBar()->value());
        scroll_->setEndValue(target);
        scroll_->start();
    }
    cell->setFocus(Qt::OtherFocusReason);
    // Raised explicitly, so that a cell which already had focus, for which setFocus() changes
    // nothing, is announced as well.
    QAccessibleEvent focused(cell, QAccessible::Focus);
    QAccessible::updateAccessibility(&focused);
    if (still) return;
    // Numbers this highlight so that its timer can tell whether a later one has replaced it.
    const int generation = ++highlightGeneration_;
    setHighlight(*id, true);
    QTimer::singleShot(highlightMilliseconds, this, [this, generation] { endHighlight(generation); });
}

void DiagnosticsView::endHighlight(int generation) {
    // Only the latest highlight's timer clears it. With requests at 0 and 1000 ms, the timer at
    // 2500 carries 1 against a current 2 and does nothing; the one at 3500 clears the fill.
    if (generation == highlightGeneration_) setHighlight(std::nullopt, !AccessibilitySettings::current().reduceMotion());
}

void DiagnosticsView::setHighlight(const std::optional<std::string>& id, bool animated) {
    highlighted_ = id;
    // Each cell is told its state, so lighting one figure also clears the one lit before. Without
    // an id all are cleared, and the check on `id` comes first to keep the empty optional from
    // being read.
    for (auto* cell : cells_) cell->setHighlighted(id && cell->stat().id == *id, animated);
}

}  // namespace velmorant
