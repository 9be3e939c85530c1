/*
 * Supplies a Qt table view with recording sessions held in one vector. setRows and setCompact
 * change that state inside a model reset, after which the view asks for counts, headers and cells
 * again. A section number has no fixed meaning here: column() translates it for the current
 * layout, and widths, headers and cells all go through that translation. Cell texts are built from
 * the stored rows at the moment of the request, so there is no formatted copy to keep in step.
 */
#include "ui/recordings/model/RecordingsTableModel.h"

#include <algorithm>
#include <chrono>

#include <QDateTime>

#include "capture/TimeFormatter.h"
#include "ui/kit/model/Fonts.h"

namespace velmorant {

namespace {

// Folder names come from the disk and need not be valid UTF-8: shown with replacement marks,
// never used to find the folder again (the path is).
QString shownName(const std::string& name) { return QString::fromUtf8(name.data(), qsizetype(name.size())); }

}  // namespace

RecordingsTableModel::RecordingsTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void RecordingsTableModel::setRows(std::vector<RecordingSessionInfo> rows) {
    // A reset makes attached views drop their selection, so an unchanged list returns before one
    // starts.
    if (rows == rows_) return;
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void RecordingsTableModel::setCompact(bool compact) {
    if (compact == compact_) return;
    // Section 1 turns from the date into the size and the column count changes, so views have to
    // ask for everything again.
    beginResetModel();
    compact_ = compact;
    endResetModel();
}

// The pointer leads into rows_ and is good until setRows replaces the list; an index outside the
// list gives null.
const RecordingSessionInfo* RecordingsTableModel::row(int index) const {
    return index >= 0 && size_t(index) < rows_.size() ? &rows_[size_t(index)] : nullptr;
}

// Sections out of range are not rejected: in the full layout -1 gives session and 7 gives size,
// and in the compact one any section but 0 gives size.
RecordingsTableModel::Column RecordingsTableModel::column(int section) const {
    if (compact_) return section == 0 ? Column::session : Column::size;
    static constexpr Column full[] = {Column::session, Column::date, Column::format, Column::segments, Column::size};
    return full[std::clamp(section, 0, 4)];
}

int RecordingsTableModel::fixedWidth(int section) const {
    switch (column(section)) {
        case Column::session:
        case Column::format: return 0;
        case Column::date: return 150;
        case Column::segments: return 80;
        case Column::size: return compact_ ? 80 : 90;
    }
    return 0;
}

QString RecordingsTableModel::dateText(Date date, const QLocale& locale) {
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(millis).toLocalTime();
    // The locale's own hour: a 12-hour clock keeps its marker in the locale's case.
    const QString time = locale.timeFormat(QLocale::ShortFormat);
    QString hour = QStringLiteral("HH:mm");
    // The marker tests come before the HH test: "h:mm AP" contains no HH and would otherwise end
    // as the 24-hour "H:mm". A locale writing "H:mm" gets 9:05, one writing "HH:mm" gets 09:05.
    if (time.contains(QStringLiteral("AP")))
        hour = QStringLiteral("h:mm AP");
    else if (time.contains(QStringLiteral("ap")))
        hour = QStringLiteral("h:mm ap");
    else if (!time.contains(QStringLiteral("HH")))
        hour = QStringLiteral("H:mm");
    return locale.toString(local, QStringLiteral("d MMM ") + hour);
}

// The compact table has no format column, so the label carries it: a running session "Show" in
// format "X" reads "Show, recording now, X".
QString RecordingsTableModel::sessionLabel(const RecordingSessionInfo& row, bool compact) {
    QString label = shownName(row.name);
    if (row.isCurrent) label += QStringLiteral(", recording now");
    if (compact) label += QStringLiteral(", ") + shownName(row.formatName);
    return label;
}

// Cells have no children, so a valid parent has no rows.
int RecordingsTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int RecordingsTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : compact_ ? 2 : 5;
}

QVariant RecordingsTableModel::data(const QModelIndex& index, int role) const {
    const RecordingSessionInfo* r = row(index.row());
    // An invalid index has row -1 and ends here with an empty value.
    if (!r) return {};
    const Column c = column(index.column());
    switch (role) {
        case Qt::DisplayRole:
            switch (c) {
                case Column::session: return shownName(r->name);
                case Column::date: return dateText(r->date, QLocale());
                case Column::format: return shownName(r->formatName);
                case Column::segments: return QString::number(r->segmentCount);
                case Column::size: return QString::fromStdString(TimeFormatter::bytes(r->byteSize));
            }
            return {};
        case Qt::AccessibleTextRole:
            if (c == Column::session) return sessionLabel(*r, compact_);
            // Goes one level deep at most, as the display role does not come back to this case.
            return data(index, Qt::DisplayRole);
        case Qt::FontRole:
            if (c == Column::segments || c == Column::size) return Fonts::text(12);
            return {};
        case Qt::ToolTipRole:
            if (c == Column::session) return QString::fromStdString(r->url.string());
            return {};
        default: return {};
    }
}

QVariant RecordingsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (column(section)) {
        case Column::session: return QStringLiteral("Session");
        case Column::date: return QStringLiteral("Date");
        case Column::format: return QStringLiteral("Format");
        case Column::segments: return QStringLiteral("Segments");
        case Column::size: return QStringLiteral("Size");
    }
    return {};
}

}  // namespace velmorant
