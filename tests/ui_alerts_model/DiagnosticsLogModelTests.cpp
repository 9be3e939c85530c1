// The diagnostics log's list model follows the bounded log by inserting and removing rows only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QObject>

#include "LogEntrySamples.h"
#include "diagnostics/AppLog.h"
#include "ui/alerts/model/DiagnosticsLogModel.h"

namespace velmorant {
namespace {

TEST(DiagnosticsLogModelTest, FollowsTheBoundedLogWithoutResets) {
    DiagnosticsLogModel model;
    int resets = 0, inserted = 0, removed = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int a, int b) { inserted += b - a + 1; });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex&, int a, int b) { removed += b - a + 1; });
    std::vector<LogEntry> log;
    for (int i = 0; i < 600; ++i) {
        log.push_back(entry(LogLevel::info, std::to_string(i)));
        if (log.size() > 500) log.erase(log.begin());
        model.follow(log);
    }
    EXPECT_EQ(model.rowCount(), 500);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(inserted, 600);
    EXPECT_EQ(removed, 100);
    EXPECT_EQ(model.entry(0).message, "100");
    // A log replaced as a whole still ends up listed exactly.
    model.follow({entry(LogLevel::error, "new")});
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.entry(0).message, "new");
}

}  // namespace
}  // namespace velmorant
