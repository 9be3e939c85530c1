/*
 * Shows the recorded sessions in a table under the drive box, with a hint and action buttons
 * below. A change of the listing goes to `recordingsChanged`, which hands the rows to the table
 * model and then calls `refresh`; that derives one view state from listing, selection, open
 * archive and width, and applies it. The selection is kept as a session id in `selection_`, apart
 * from the table's own, so it survives resets of the model. Buttons and context menu end in the
 * same action methods, which look up or copy the session instead of relying on a row that may
 * move.
 */
#include "ui/recordings/RecordingsView.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "app/AlertsModel.h"
#include "app/DiagnosticsState.h"
#include "app/ListingsState.h"
#include "app/RecordingState.h"
#include "app/ReplayActionsModel.h"
#include "control/OperatorActions.h"
#include "format/RecordingEstimateText.h"
#include "settings/AppSettings.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/EmptyStateView.h"
#include "ui/kit/model/FileManager.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/StatusDot.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/recordings/RecordingDriveBox.h"
#include "ui/kit/QtText.h"
#include "ui/kit/SettingsRows.h"

namespace velmorant {

namespace {

// Shared by the delegate, which shifts the name, and `placeRecordingSymbol`, which puts the mark
// there. With the 4 pixel inset the mark covers 4 to 18 and the name starts at 4 + 14 + 6 = 24.
constexpr int symbolSize = 14;
constexpr int symbolGap = 6;

// The Session cell: the name (after the recording symbol of the running session), and in the
// compact layout the format under it, in caption type and the secondary colour.
class SessionCellDelegate final : public QStyledItemDelegate {
public:
    SessionCellDelegate(const RecordingsTableModel& model, QObject* parent)
        : QStyledItemDelegate(parent), model_(model) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const RecordingSessionInfo* row = model_.row(index.row());
        // Other columns, and an index the model has no row for, get the standard painting.
        if (!row || model_.column(index.column()) != RecordingsTableModel::Column::session) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        // The style draws the cell with its text emptied, which keeps background, selection and
        // focus native; the text is then drawn by hand on top. `option.widget` must be set, as it
        // is when a view does the painting.
        base.text.clear();
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, option.widget);
        QRect text = option.rect.adjusted(4, 0, -4, 0);
        // Only room is left here: the mark itself is a widget laid over the cell.
        if (row->isCurrent) text.setLeft(text.left() + symbolSize + symbolGap);
        const QColor primary =
            option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text);
        // The view uses one painter for all its cells, so the pen and font set below must not leak
        // into the next one.
        painter->save();
        const QFontMetrics nameMetrics(option.font);
        const QString name = nameMetrics.elidedText(q(row->name), Qt::ElideRight, text.width());
        if (!model_.compact()) {
            painter->setPen(primary);
            painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, name);
        } else {
            const QFont caption = Fonts::caption();
            const QFontMetrics captionMetrics(caption);
            const int height = nameMetrics.height() + 1 + captionMetrics.height();
            // Centres the two lines and the pixel between them as one block. With a 16 pixel name
            // and a 13 pixel caption the block is 30 high, so in a 36 pixel row it starts 3 below
            // the top.
            const int top = text.top() + (text.height() - height) / 2;
            painter->setPen(primary);
            painter->drawText(QRect(text.left(), top, text.width(), nameMetrics.height()), Qt::AlignLeft, name);
            painter->setFont(caption);
            QColor secondary = primary;
            // Fading the primary colour instead of naming another keeps the caption readable on
            // selected rows too.
            secondary.setAlphaF(0.6f);
            painter->setPen(secondary);
            painter->drawText(QRect(text.left(), top + nameMetrics.height() + 1, text.width(), captionMetrics.height()),
                              Qt::AlignLeft,
                              captionMetrics.elidedText(q(row->formatName), Qt::ElideRight, text.width()));
        }
        painter->restore();
    }

private:
    // Read at paint time, so a switch of layout needs no call to the delegate.
    const RecordingsTableModel& model_;
};

}  // namespace

// ---- The header.

RecordingsHeader::RecordingsHeader(AppSettings& settings, QWidget* parent)
    : InspectorPaneHeader(QStringLiteral("Recordings"), q(status(settings.bufferDurationSeconds())), parent) {
    // The base class already got the current duration in its constructor; this covers later
    // changes.
    buffer_ = settings.bufferDurationSeconds.connect([this](double seconds) { setStatus(q(status(seconds))); });
}

std::string RecordingsHeader::status(double bufferSeconds) {
    return "Vazaro keeps the last " + RecordingEstimateText::hoursMinutes(bufferSeconds);
}

// ---- The pane.

RecordingsView::RecordingsView(RecordingsViewSources sources, QWidget* parent)
    : RecordingsView(std::move(sources), parent, Environment{}) {}

RecordingsView::RecordingsView(RecordingsViewSources sources, QWidget* parent, Environment environment)
    : QWidget(parent), s_(std::move(sources)), environment_(std::move(environment)) {
    setObjectName("RecordingsView");
    setMinimumWidth(minimumWidth);
    // Each part of the environment left empty gets the system's version here, so the actions can
    // use all three without checking.
    if (!environment_.reveal)
        environment_.reveal = [](const std::filesystem::path& folder) {
            FileManager::reveal(QString::fromStdString(folder.string()));
        };
    if (!environment_.openFolder)
        environment_.openFolder = [](const std::filesystem::path& folder) {
            FileManager::open(QString::fromStdString(folder.string()));
        };
    if (!environment_.trasher) environment_.trasher = Trasher::system();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new RecordingsHeader(s_.settings, this);
    column->addWidget(header_);

    auto* boxRow = new QVBoxLayout;
    boxRow->setContentsMargins(12, 0, 12, 12);
    // The four columns are only a start: the first `refresh` sets the derived number.
    driveBox_ = new RecordingDriveBox(s_.settings, s_.recording, s_.listings, s_.diagnostics, s_.driveRead, 4, true, this,
                                      environment_.drives);
    boxRow->addWidget(driveBox_);
    column->addLayout(boxRow);

    model_ = new RecordingsTableModel(this);
    table_ = new QTableView(this);
    table_->setModel(model_);
    table_->setItemDelegate(new SessionCellDelegate(*model_, table_));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setSortingEnabled(false);
    table_->setAlternatingRowColors(true);
    table_->setShowGrid(false);
    table_->verticalHeader()->hide();
    table_->setFrameShape(QFrame::NoFrame);
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    table_->setAccessibleName(QStringLiteral("Recordings"));
    column->addWidget(table_, 1);
    // The position is in viewport coordinates, hence the mapping through the viewport. `exec`
    // blocks until the menu closes, so the local pointer keeps it alive long enough.
    connect(table_, &QTableView::customContextMenuRequested, this, [this](const QPoint& position) {
        if (auto menu = contextMenuAt(position)) menu->exec(table_->viewport()->mapToGlobal(position));
    });
    // A reset makes the view drop its selection and its index widgets. This connection is made
    // after `setModel`, so it runs after the view's own handling and puts both back.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        restoreSelection();
        placeRecordingSymbol();
    });
    restoreSelection();

    // A child of the viewport, so it lies over the rows and belongs to no layout; `eventFilter`
    // gives it its size.
    placeholder_ = new EmptyStateView(QStringLiteral("No Recordings"), "externaldrive",
                                      QStringLiteral("Each recording creates a session folder on the recording drive."),
                                      table_->viewport());
    table_->viewport()->installEventFilter(this);

    hint_ = new QLabel(this);
    hint_->setTextFormat(Qt::PlainText);
    hint_->setWordWrap(true);
    hint_->setFont(Fonts::caption());
    hint_->setContentsMargins(12, 6, 12, 6);
    useSecondaryText(hint_);
    column->addWidget(hint_);

    bottomBar_ = new InspectorBottomBar(this);
    open_ = new QPushButton(this);
    // White in either appearance, because the button paints its own teal background.
    open_->setIcon(QIcon(SymbolIcon::pixmap("play.rectangle", 16, Qt::white)));
    open_->setToolTip(
        QStringLiteral("Open on the Deck. Review this session's frames, markers and edits in Vazaro mode."));
    open_->setAccessibleDescription(QStringLiteral("Opens this session in Vazaro mode"));
    // The prominent style, in the pane's teal.
    open_->setStyleSheet(
        QStringLiteral("QPushButton { background-color: rgb(0, 100, 110); color: white; "
                       "border-radius: 4px; padding: 2px 8px; } "
                       "QPushButton:disabled { background-color: rgba(0, 100, 110, 110); "
                       "color: rgba(255, 255, 255, 150); }"));
    bottomBar_->addControl(open_);
    connect(open_, &QPushButton::clicked, this, [this] {
        // The session is looked up at the click, so an id whose session has left the list does
        // nothing.
        if (const RecordingSessionInfo* row = selection_ ? rowWithID(*selection_) : nullptr) openOnDeck(*row);
    });
    testSpeed_ = new QPushButton(QStringLiteral("Test Write Speed"), this);
    testSpeed_->setToolTip(QStringLiteral("Test Write Speed. Measures the recording drive's sustained write speed."));
    testSpeed_->setAccessibleName(QStringLiteral("Test write speed"));
    bottomBar_->addControl(testSpeed_);
    connect(testSpeed_, &QPushButton::clicked, this, [this] { testWriteSpeed(); });
    openFolder_ = new QPushButton(QStringLiteral("Open Folder"), this);
    openFolder_->setToolTip(QStringLiteral("Open Folder. Shows the recording folder in the file manager."));
    openFolder_->setAccessibleDescription(QStringLiteral("Shows the recording folder in the file manager"));
    bottomBar_->addControl(openFolder_);
    connect(openFolder_, &QPushButton::clicked, this, [this] { openFolder(); });
    column->addWidget(bottomBar_);

    connections_.push_back(s_.listings.recordings.connect([this](const auto&) { recordingsChanged(); }));
    // The open archive affects the derived state but not the rows, so the model is left alone.
    connections_.push_back(s_.replay.archive.connect([this](const auto&) { refresh(); }));
    // `setModel` gave the table this selection model; setting another model later would replace it
    // and lose the connection.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Selection changes made by `restoreSelection` are not the user's and must not be fed back
        // into `select`.
        if (restoringSelection_) return;
        const QModelIndexList rows = table_->selectionModel()->selectedRows();
        // A click elsewhere that clears the table's selection keeps the pane's: the id stays.
        if (rows.isEmpty()) return;
        if (const RecordingSessionInfo* row = model_->row(rows.front().row())) select(row->id);
    });
    // Comes last because `refresh` touches the placeholder, the hint, the button and the drive
    // box, which must all exist.
    recordingsChanged();
}

RecordingsView::~RecordingsView() = default;

// Returns a pointer into the listing itself, or null when no session has the id. Don't keep it
// across a change of the list; copy the row instead, as `contextMenuFor` does.
const RecordingSessionInfo* RecordingsView::rowWithID(const std::string& id) const {
    for (const auto& row : s_.listings.recordings())
        if (row.id == id) return &row;
    return nullptr;
}

void RecordingsView::select(std::optional<std::string> id) {
    // Also ends the round trip from a click on the row that is already selected.
    if (id == selection_) return;
    selection_ = std::move(id);
    restoreSelection();
    refresh();
}

void RecordingsView::recordingsChanged() {
    model_->setRows(s_.listings.recordings());
    refresh();
}

// Finds the row of the selected id and highlights it again. If session "b" was in row 1 and a new
// one is inserted above it, `found` becomes 2 and the highlight follows. An id that isn't listed
// clears only the table: `selection_` stays, so the session is highlighted again if it returns.
void RecordingsView::restoreSelection() {
    restoringSelection_ = true;
    int found = -1;
    if (selection_)
        for (int i = 0; i < model_->rowCount(); ++i)
            if (model_->row(i)->id == *selection_) found = i;
    if (found < 0)
        table_->clearSelection();
    else
        table_->selectRow(found);
    restoringSelection_ = false;
}

void RecordingsView::placeRecordingSymbol() {
    int current = -1;
    for (int i = 0; i < model_->rowCount(); ++i)
        if (model_->row(i)->isCurrent) current = i;
    // The mark goes into column 0, while the delegate makes room in the Session column; they line
    // up only while those are the same column.
    const QModelIndex cell = current >= 0 ? model_->index(current, 0) : QModelIndex();
    if (recordingSymbol_) {
        // The index widget lives with its cell; a reset of the model drops it.
        recordingSymbol_ = nullptr;
    }
    if (!cell.isValid()) return;
    auto* holder = new QWidget;
    // Clicks on the mark fall through to the table, so they select the row as anywhere else in the
    // cell.
    holder->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(4, 0, 0, 0);
    recordingSymbol_ = new StatusMarkView(holder);
    recordingSymbol_->setSymbol({"record.circle.fill", Theme::recording(), true}, symbolSize);
    row->addWidget(recordingSymbol_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // The table takes ownership of the holder, which is why it was created without a parent.
    table_->setIndexWidget(cell, holder);
}

// Derives the whole state anew and compares only the two costly parts, column layout and drive
// grid, with what is shown; the rest is simply set again. It may be called at any time once the
// constructor has built the widgets.
void RecordingsView::refresh() {
    RecordingsViewRules::Inputs in;
    in.recordings = s_.listings.recordings();
    in.selection = selection_;
    if (const auto& archive = s_.replay.archive()) in.archiveURL = archive->url;
    in.width = width_;
    const RecordingsViewRules::ViewState next = RecordingsViewRules::derive(in);
    // The first pass applies everything. Otherwise a derived value that happened to equal the
    // initial `shown_` would count as unchanged, and the header would never get its section sizes.
    const bool first = !applied_;
    applied_ = true;
    if (first || next.compact != shown_.compact) {
        // The layout is switched before the column count and widths are asked for, so the answers
        // belong to the new one.
        model_->setCompact(next.compact);
        for (int section = 0; section < model_->columnCount(); ++section) {
            // A width of 0 means the column has no fixed size and shares the space that is left.
            const int fixed = model_->fixedWidth(section);
            table_->horizontalHeader()->setSectionResizeMode(section,
                                                             fixed ? QHeaderView::Fixed : QHeaderView::Stretch);
            if (fixed) table_->horizontalHeader()->resizeSection(section, fixed);
        }
        // The compact rows are taller because the delegate draws the format under the name.
        table_->verticalHeader()->setDefaultSectionSize(next.compact ? 36 : 24);
    }
    if (first || next.driveColumns != shown_.driveColumns) driveBox_->setColumns(next.driveColumns);
    placeholder_->setVisible(next.placeholder);
    hint_->setVisible(next.hint.has_value());
    hint_->setText(next.hint ? q(*next.hint) : QString());
    open_->setVisible(next.openVisible);
    // When the selected session is already open, the button can stay visible but is disabled and
    // says so.
    open_->setEnabled(!next.openAlreadyOpen);
    open_->setText(next.openAlreadyOpen ? QStringLiteral("Reviewing on the Deck") : QStringLiteral("Open on the Deck"));
    // Stored last, since the comparisons above need the previous state.
    shown_ = next;
}

void RecordingsView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The width is an input of the derived state: it can switch the compact layout and the number
    // of drive columns.
    width_ = width();
    refresh();
}

bool RecordingsView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_->viewport() && event->type() == QEvent::Resize)
        placeholder_->setGeometry(table_->viewport()->rect());
    // The resize is only observed, never swallowed, so the viewport still handles it.
    return QWidget::eventFilter(watched, event);
}

// ---- Actions.

void RecordingsView::openOnDeck(const RecordingSessionInfo& row) { s_.actions.openArchive(row); }

void RecordingsView::reveal(const RecordingSessionInfo& row) { environment_.reveal(row.url); }

void RecordingsView::moveToTrash(const RecordingSessionInfo& target) {
    const RecordingSessionInfo row = target;  // the list may change under the reference
    // Checked again here because a menu can stay open while a recording starts or the session is
    // opened. Neither the running session nor the one open on the deck is moved.
    if (row.isCurrent ||
        RecordingsViewRules::isOpenOnDeck(
            row, s_.replay.archive() ? std::optional(s_.replay.archive()->url) : std::nullopt))
        return;
    // A returned value is the error text: the operator is alerted and the session stays listed.
    if (const auto error = environment_.trasher->moveToTrash(row.url)) {
        s_.alerts.post(OperatorAlert::Severity::warning, "Could not move to Trash", *error);
        return;
    }
    // Reached only after the move succeeded. Matching by id removes the right entry even if the
    // list has been reordered meanwhile.
    s_.listings.recordings.mutate([&](std::vector<RecordingSessionInfo>& list) {
        std::erase_if(list, [&](const RecordingSessionInfo& listed) { return listed.id == row.id; });
    });
}

void RecordingsView::testWriteSpeed() {
    s_.actions.testWriteSpeed();
}

// The setting is read at the click, so a folder changed since the pane was built is the one
// opened.
void RecordingsView::openFolder() { environment_.openFolder(s_.settings.recordingRootURL()); }

// Builds the menu for the first id and ignores further ones. It returns null for an empty list or
// an unknown id, so callers must check before showing it.
std::unique_ptr<QMenu> RecordingsView::contextMenuFor(const std::vector<std::string>& ids) {
    if (ids.empty()) return nullptr;
    const RecordingSessionInfo* found = rowWithID(ids.front());
    if (!found) return nullptr;
    // A copy, because the menu's handlers may run after the listing has changed.
    const RecordingSessionInfo row = *found;
    std::optional<std::filesystem::path> archiveURL;
    if (const auto& archive = s_.replay.archive()) archiveURL = archive->url;
    auto menu = std::make_unique<QMenu>(this);
    for (const RecordingsViewRules::MenuItem& item : RecordingsViewRules::menuItems(row, archiveURL)) {
        if (item.dividerBefore) menu->addSeparator();
        QAction* action = menu->addAction(q(item.title));
        if (item.destructive) action->setProperty("destructive", true);
        // Row and action are captured by value: the items iterated here are gone by the time one
        // is chosen.
        connect(action, &QAction::triggered, this, [this, row, what = item.action] {
            switch (what) {
                case RecordingsViewRules::MenuAction::open: openOnDeck(row); break;
                case RecordingsViewRules::MenuAction::reveal: reveal(row); break;
                case RecordingsViewRules::MenuAction::trash: moveToTrash(row); break;
            }
        });
    }
    return menu;
}

std::unique_ptr<QMenu> RecordingsView::contextMenuAt(const QPoint& position) {
    const QModelIndex index = table_->indexAt(position);
    if (!index.isValid()) return nullptr;
    const RecordingSessionInfo* row = model_->row(index.row());
    if (!row) return nullptr;
    // Passes the id, not the model's row, so the menu is built from the listing's current entry.
    return contextMenuFor({row->id});
}

}  // namespace velmorant
