#include "ui/alerts/DiagnosticsView.h"

#include <algorithm>

#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "capture/TimeFormatter.h"
#include "control/DeckRequests.h"
#include "ui/alerts/DiagnosticsLogModel.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/InspectorPane.h"
#include "ui/kit/RoleInk.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/kit/Theme.h"

namespace velmorant {

namespace DiagnosticsPaneGeometry {

bool narrow(double width) { return width > 0 && width < 700; }

double statsAreaHeight(double paneHeight, double contentHeight) {
    const double cap = paneHeight <= 0 ? 360 : std::max((paneHeight - 36 - 52) * 0.55, 150.0);
    return std::min(cap, contentHeight);
}

}  // namespace DiagnosticsPaneGeometry

namespace {

constexpr int highlightMilliseconds = 2500;
constexpr double initialStatsHeight = 260;

QString q(const std::string& text) { return QString::fromStdString(text); }

QLabel* secondary(QLabel* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::secondary(colorSchemeOf(label)));
    label->setPalette(palette);
    return label;
}

struct LevelSegment {
    const char* text;
    LogLevel level;
};
constexpr std::array<LevelSegment, 4> levelSegments{
    {{"Debug", LogLevel::debug}, {"Info", LogLevel::info}, {"Warnings", LogLevel::warning}, {"Errors", LogLevel::error}}};

}  // namespace

DiagnosticsView::DiagnosticsView(AppState& state, QWidget* parent)
    : ShelfPane(parent), state_(state), clock_([] { return DiagnosticsFocusInbox::Clock::now(); }) {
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
    grid_ = new QWidget;
    auto* box = new QVBoxLayout(grid_);
    box->setContentsMargins(12, 0, 12, 12);
    auto* engineTitle = new QLabel("Engine", grid_);
    engineTitle->setFont(Fonts::headline());
    box->addWidget(engineTitle);
    auto* cells = new QGridLayout;
    cells->setContentsMargins(4, 4, 4, 4);
    cells->setHorizontalSpacing(16);
    cells->setVerticalSpacing(12);
    box->addLayout(cells);
    box->addStretch(1);
    for (size_t i = 0; i < DiagnosticStat::ids().size(); ++i) {
        Cell cell;
        cell.box = new QWidget(grid_);
        cell.box->setFocusPolicy(Qt::StrongFocus);
        auto* stack = new QVBoxLayout(cell.box);
        stack->setContentsMargins(6, 6, 6, 6);
        stack->setSpacing(2);
        cell.title = secondary(new QLabel(cell.box));
        cell.title->setFont(Fonts::subheadline());
        auto* line = new QHBoxLayout;
        line->setSpacing(4);
        cell.symbol = new QLabel(cell.box);
        cell.symbol->hide();
        cell.value = new QLabel(cell.box);
        cell.value->setFont(Fonts::text(20, QFont::DemiBold));
        line->addWidget(cell.symbol);
        line->addWidget(cell.value, 1);
        cell.detail = secondary(new QLabel(cell.box));
        cell.detail->setFont(Fonts::caption());
        stack->addWidget(cell.title);
        stack->addLayout(line);
        stack->addWidget(cell.detail);
        cells_.push_back(cell);
    }
    statsArea_->setWidget(grid_);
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
    logHeader->addWidget(logTitle);
    logHeader->addStretch(1);
    auto* picker = new QWidget(this);
    picker->setToolTip("Show. The lowest log level listed.");
    picker->setAccessibleName("Minimum log level");
    auto* segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    levels_ = new QButtonGroup(this);
    levels_->setExclusive(true);
    for (const auto& segment : levelSegments) {
        auto* button = new QToolButton(picker);
        button->setText(segment.text);
        button->setCheckable(true);
        button->setChecked(segment.level == LogLevel::info);
        segments->addWidget(button);
        levels_->addButton(button, int(segment.level));
    }
    logHeader->addWidget(picker);
    column->addLayout(logHeader);

    logModel_ = new DiagnosticsLogModel(this);
    filter_ = new DiagnosticsLogFilter(this);
    filter_->setSourceModel(logModel_);
    log_ = new QListView(this);
    log_->setModel(filter_);
    log_->setAlternatingRowColors(true);
    log_->setUniformItemSizes(true);
    log_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    log_->setFont(Fonts::callout());
    column->addWidget(log_, 1);
    // Rows are drawn, not editable text: the selected rows copy as lines instead.
    auto* copy = new QShortcut(QKeySequence::Copy, log_);
    copy->setContext(Qt::WidgetShortcut);
    connect(copy, &QShortcut::activated, this, [this] {
        QStringList lines;
        QModelIndexList rows = log_->selectionModel()->selectedRows();
        std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
        for (const QModelIndex& row : rows) lines << row.data(Qt::DisplayRole).toString();
        QApplication::clipboard()->setText(lines.join('\n'));
    });
    connect(levels_, &QButtonGroup::idClicked, this, [this](int level) { chooseLevel(LogLevel(level)); });

    auto* bottom = new InspectorBottomBar(this);
    auto* exportButton = new QPushButton("Export Log\u2026", bottom);
    exportButton->setToolTip("Export Log. Saves the diagnostics log to a file.");
    exportButton->setAccessibleDescription("Saves the diagnostics log to a file");
    connect(exportButton, &QPushButton::clicked, this, [this] { state_.exportDiagnosticsLog(); });
    bottom->addControl(exportButton);
    column->addWidget(bottom);

    diagnostics_ = state_.diagnostics.connect([this](const DiagnosticsSnapshot&) {
        if (!isActive()) return;
        refreshStatus();
        refreshStats();
    });
    perf_ = state_.perf.connect([this](const PerfSnapshot&) {
        if (isActive()) refreshStats();
    });
    engine_ = state_.engine.connect([this](const EngineStatus&) {
        if (isActive()) refreshStats();
    });
    recentLog_ = state_.alertsModel.recentLog.connect([this](const std::vector<LogEntry>&) {
        if (isActive()) refreshLog();
    });
    // Posted on any thread; acted on in the main loop.
    focus_ = DiagnosticsFocusRequest::observe([this](const std::string&) {
        QMetaObject::invokeMethod(this, [this] {
            if (isActive()) consume(clock_());
        }, Qt::QueuedConnection);
    });

    refreshStatus();
    refreshStats();
    placeStats();
    // The first listing starts at the top.
    logModel_->follow(state_.alertsModel.recentLog());
}

DiagnosticsView::~DiagnosticsView() = default;

QString DiagnosticsView::statusText() const { return header_->shownStatus(); }

void DiagnosticsView::chooseLevel(LogLevel level) {
    if (QAbstractButton* button = levels_->button(int(level))) button->setChecked(true);
    filter_->setMinimumLevel(level);
}

void DiagnosticsView::setActive(bool active) {
    const bool was = isActive();
    ShelfPane::setActive(active);
    if (!active || was) return;
    refreshStatus();
    refreshStats();
    refreshLog();
    QTimer::singleShot(0, this, [this] {
        if (isActive()) consume(clock_());
    });
}

void DiagnosticsView::showEvent(QShowEvent* event) {
    ShelfPane::showEvent(event);
    QTimer::singleShot(0, this, [this] {
        if (isActive()) consume(clock_());
    });
}

void DiagnosticsView::resizeEvent(QResizeEvent* event) {
    ShelfPane::resizeEvent(event);
    placeStats();
}

void DiagnosticsView::refreshStatus() {
    header_->setStatus("Uptime " + q(TimeFormatter::hms(state_.diagnostics().uptimeSeconds)));
}

void DiagnosticsView::refreshStats() {
    std::vector<DiagnosticStat> stats = DiagnosticStat::stats(state_.diagnostics(), state_.perf(), state_.engine());
    for (const size_t i : DiagnosticStat::changed(shown_, stats)) {
        const DiagnosticStat& stat = stats[i];
        Cell& cell = cells_[i];
        const auto set = [this](QLabel* label, const std::string& text) {
            if (label->text() == q(text)) return;
            label->setText(q(text));
            ++labelWrites_;
        };
        set(cell.title, stat.title);
        set(cell.value, stat.value);
        set(cell.detail, stat.detail);
        cell.box->setObjectName(q(stat.id));
        cell.box->setAccessibleName(q(stat.accessibleLabel()));
        const bool hadRole = i < shown_.size() && shown_[i].role;
        if (stat.role || hadRole) {
            QPalette palette = cell.value->palette();
            palette.setColor(QPalette::WindowText, stat.role ? RoleInk{*stat.role}.resolve(cell.value)
                                                             : cell.title->palette().color(QPalette::Text));
            cell.value->setPalette(palette);
            cell.symbol->setVisible(stat.role.has_value());
            if (stat.role)
                cell.symbol->setPixmap(SymbolIcon::pixmap(
                    *stat.role == Theme::Role::destructive ? "xmark.octagon.fill" : "exclamationmark.triangle.fill", 14,
                    RoleInk{*stat.role}.resolve(cell.value)));
        }
    }
    shown_ = std::move(stats);
}

void DiagnosticsView::refreshLog() {
    const auto& log = state_.alertsModel.recentLog();
    const int before = logModel_->rowCount();
    logModel_->follow(log);
    if (log.empty() || int(log.size()) == before) return;
    // Follow the newest entry when the filter lists it; otherwise stay where the list is.
    if (int(log.back().level) >= int(filter_->minimumLevel())) log_->scrollToBottom();
}

void DiagnosticsView::placeStats() {
    const int columns = DiagnosticsPaneGeometry::narrow(width()) ? 2 : 4;
    if (columns != columns_) {
        columns_ = columns;
        auto* layout = static_cast<QGridLayout*>(grid_->layout()->itemAt(1)->layout());
        for (auto& cell : cells_) layout->removeWidget(cell.box);
        for (size_t i = 0; i < cells_.size(); ++i)
            layout->addWidget(cells_[i].box, int(i) / columns, int(i) % columns, Qt::AlignTop | Qt::AlignLeft);
    }
    const double content = grid_->sizeHint().height() > 0 ? grid_->sizeHint().height() : initialStatsHeight;
    statsArea_->setFixedHeight(int(DiagnosticsPaneGeometry::statsAreaHeight(height(), content)));
}

QWidget* DiagnosticsView::statCell(const std::string& id) const {
    for (size_t i = 0; i < shown_.size(); ++i)
        if (shown_[i].id == id) return cells_[i].box;
    return nullptr;
}

QLabel* DiagnosticsView::statValue(const std::string& id) const {
    for (size_t i = 0; i < shown_.size(); ++i)
        if (shown_[i].id == id) return cells_[i].value;
    return nullptr;
}

void DiagnosticsView::consume(DiagnosticsFocusInbox::Clock::time_point now) {
    const auto id = DiagnosticsFocusInbox::shared().take(now);
    if (!id || !DiagnosticStat::ids().contains(*id)) return;
    QWidget* cell = statCell(*id);
    if (!cell) return;
    const int margin = std::max(0, (statsArea_->viewport()->height() - cell->height()) / 2);
    statsArea_->ensureWidgetVisible(cell, 0, margin);
    cell->setFocus(Qt::OtherFocusReason);
    QAccessibleEvent focused(cell, QAccessible::Focus);
    QAccessible::updateAccessibility(&focused);
    if (AccessibilitySettings::current().reduceMotion()) return;
    const int generation = ++highlightGeneration_;
    setHighlight(*id);
    QTimer::singleShot(highlightMilliseconds, this, [this, generation] { endHighlight(generation); });
}

void DiagnosticsView::endHighlight(int generation) {
    if (generation == highlightGeneration_) setHighlight(std::nullopt);
}

void DiagnosticsView::setHighlight(const std::optional<std::string>& id) {
    highlighted_ = id;
    for (size_t i = 0; i < cells_.size() && i < shown_.size(); ++i) {
        // Only the highlighted cell fills its background, so a tick repaints no others' fills.
        const bool lit = id && shown_[i].id == *id;
        QPalette palette = cells_[i].box->palette();
        QColor fill = palette.color(QPalette::Highlight);
        fill.setAlphaF(0.18);
        palette.setColor(QPalette::Window, fill);
        cells_[i].box->setPalette(palette);
        cells_[i].box->setAutoFillBackground(lit);
    }
}

}  // namespace velmorant
