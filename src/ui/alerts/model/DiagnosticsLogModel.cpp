/*
 * Keeps a list of rows in step with the log by the smallest change: follow() removes rows from the
 * front and appends new ones at the end, so attached views are not reset. Time and message texts
 * are made once, when a row is added, and data() assembles the rest on request. The filter sits on
 * top and reads the level through levelRole, hiding rows below its minimum.
 */
#include "ui/alerts/model/DiagnosticsLogModel.h"

#include <algorithm>

#include <QDateTime>

#include "ui/alerts/model/PlainToolTip.h"

namespace velmorant {

namespace {
// The text is in the computer's local time zone, which is what fromMSecsSinceEpoch() uses by
// default.
QString timeText(Date date) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).toString("HH:mm:ss.zzz");
}
}  // namespace

void DiagnosticsLogModel::follow(const std::vector<LogEntry>& log) {
    // Entries the log dropped leave from the front: find where our rows meet the new log.
    size_t kept = 0;
    if (!rows_.empty() && !log.empty()) {
        // Entries are matched by id. With rows 1 2 3 4 and log 3 4 5, the match is at index 2, so
        // 2 rows are kept, 2 are dropped and entry 5 is appended below. With no match nothing is
        // kept and every row counts as dropped.
        const auto first = std::find_if(rows_.begin(), rows_.end(), [&](const Row& row) { return row.entry.id == log.front().id; });
        kept = size_t(rows_.end() - first);
        const size_t dropped = rows_.size() - kept;
        // The remaining rows must be the log's beginning; otherwise the log was replaced.
        bool prefix = kept <= log.size();
        // Checking the size first keeps log[i] in range when the new log is shorter than the kept
        // rows.
        for (size_t i = 0; prefix && i < kept; ++i) prefix = rows_[dropped + i].entry.id == log[i].id;
        if (!prefix) kept = 0;
        else if (dropped > 0) {
            // Qt takes the last row inclusively, hence the -1, and the vector may change only
            // between the begin and end calls, or views would hold stale indexes.
            beginRemoveRows({}, 0, int(dropped) - 1);
            rows_.erase(rows_.begin(), rows_.begin() + ptrdiff_t(dropped));
            endRemoveRows();
        }
    }
    // Rows are still here only if the log is empty or does not begin with them. All of them go,
    // and the block below refills from the start.
    if (kept == 0 && !rows_.empty()) {
        beginRemoveRows({}, 0, int(rows_.size()) - 1);
        rows_.clear();
        endRemoveRows();
    }
    if (log.size() > rows_.size()) {
        // The size test above is needed because an empty range must not be announced. With 2 rows
        // and 5 entries this announces rows 2 to 4.
        beginInsertRows({}, int(rows_.size()), int(log.size()) - 1);
        for (size_t i = rows_.size(); i < log.size(); ++i) rows_.push_back({log[i], timeText(log[i].date), QString::fromStdString(log[i].message)});
        endInsertRows();
    }
}

QString DiagnosticsLogModel::levelText(LogLevel level) {
    switch (level) {
        case LogLevel::debug: return "Debug";
        case LogLevel::info: return "Info";
        case LogLevel::notice: return "Notice";
        case LogLevel::warning: return "Warning";
        case LogLevel::error: return "Error";
    }
    // Reached only by a value outside the listed levels. Leaving out a default case lets the
    // compiler warn when a new level is not handled.
    return "Info";
}

QString DiagnosticsLogModel::categoryText(LogCategory category) {
    switch (category) {
        case LogCategory::app: return "App";
        case LogCategory::device: return "Device";
        case LogCategory::capture: return "Capture";
        case LogCategory::format: return "Format";
        case LogCategory::recording: return "Recording";
        case LogCategory::storage: return "Storage";
        case LogCategory::replay: return "Vazaro";
        case LogCategory::export_: return "Export";
        case LogCategory::audio: return "Audio";
        case LogCategory::diagnostics: return "Diagnostics";
        case LogCategory::ui: return "UI";
    }
    return "App";
}

// A valid parent is itself a row, and rows have no children in this flat list.
int DiagnosticsLogModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant DiagnosticsLogModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    const Row& row = rows_[size_t(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            return row.time + "  " + levelText(row.entry.level) + "  " + categoryText(row.entry.category) + "  " +
                   row.message;
        // Asks for the display text again, so the tooltip always matches the row.
        case Qt::ToolTipRole:
            // A message carries whatever a device or a peer said: shown as it stands.
            return plainToolTip(data(index, Qt::DisplayRole).toString());
        case Qt::AccessibleTextRole:
            return row.time + ", " + levelText(row.entry.level) + ", " + categoryText(row.entry.category) + ", " +
                   row.message;
        case messageRole: return row.message;
        case levelRole: return int(row.entry.level);
        case categoryRole: return categoryText(row.entry.category);
        case timeRole: return row.time;
        default: return {};
    }
}

void DiagnosticsLogFilter::setMinimumLevel(LogLevel level) {
    // Choosing the same level again must not filter the whole log anew.
    if (level == minimum_) return;
    minimum_ = level;
    invalidateRowsFilter();
}

bool DiagnosticsLogFilter::filterAcceptsRow(int row, const QModelIndex& parent) const {
    const QModelIndex index = sourceModel()->index(row, 0, parent);
    // Compares numeric values, so LogLevel must run from least to most severe: a minimum of
    // warning then keeps warnings and errors.
    return sourceModel()->data(index, DiagnosticsLogModel::levelRole).toInt() >= int(minimum_);
}

}  // namespace velmorant
