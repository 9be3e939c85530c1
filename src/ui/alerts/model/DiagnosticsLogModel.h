#pragma once
// The diagnostics log as a list model that follows the model's bounded log by entry id: new
// entries are inserted at the end and entries the log dropped are removed from the front, so a
// burst of entries never resets the list. Each row's time text is formatted once, on arrival.
// The display text is the whole line (what Copy and the tooltip give); the row's delegate draws
// its four parts from their own roles. `DiagnosticsLogFilter` lists the entries at or above a minimum level. Main thread only.
#include <vector>

#include <QAbstractListModel>
#include <QSortFilterProxyModel>

#include "diagnostics/AppLog.h"

namespace velmorant {

class DiagnosticsLogModel final : public QAbstractListModel {
public:
    enum Roles { levelRole = Qt::UserRole + 1, categoryRole, timeRole, messageRole };

    using QAbstractListModel::QAbstractListModel;

    /// Takes `log` (oldest first) as the new content, inserting and removing rows only.
    void follow(const std::vector<LogEntry>& log);
    const LogEntry& entry(int row) const { return rows_[size_t(row)].entry; }

    /// "Debug", "Info", "Notice", "Warning", "Error".
    static QString levelText(LogLevel level);
    /// "App", "Device", … ("Vazaro" for replay).
    static QString categoryText(LogCategory category);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    struct Row {
        LogEntry entry;
        QString time, message;
    };
    std::vector<Row> rows_;
};

class DiagnosticsLogFilter final : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    LogLevel minimumLevel() const { return minimum_; }
    void setMinimumLevel(LogLevel level);

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

private:
    LogLevel minimum_ = LogLevel::info;
};

}  // namespace velmorant
