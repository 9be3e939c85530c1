#pragma once
// The recordings pane's table: one row per recording session in the list's order, five columns
// wide or two when compact, with the cells' texts, spoken labels and the columns' widths.
#include <vector>

#include <QAbstractTableModel>
#include <QLocale>
#include <QString>

#include "recording/RecordingSessionInfo.h"

namespace velmorant {

/// The rows of the table, in the list's order.
class RecordingsTableModel : public QAbstractTableModel {
public:
    enum class Column { session, date, format, segments, size };

    explicit RecordingsTableModel(QObject* parent = nullptr);
    void setRows(std::vector<RecordingSessionInfo> rows);
    void setCompact(bool compact);
    bool compact() const { return compact_; }
    const std::vector<RecordingSessionInfo>& rows() const { return rows_; }
    const RecordingSessionInfo* row(int index) const;
    Column column(int section) const;
    /// The table's column widths (0: shares the space left).
    int fixedWidth(int section) const;

    /// "d MMM" with the hour and minute as the locale writes the time (12 h with its marker).
    static QString dateText(Date date, const QLocale& locale);
    /// The Session cell's spoken label.
    static QString sessionLabel(const RecordingSessionInfo& row, bool compact);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<RecordingSessionInfo> rows_;
    bool compact_ = false;
};

}  // namespace velmorant
