// The recordings pane's table: its cells, spoken labels, column widths and dates, wide and compact.
#include <gtest/gtest.h>

#include <QLocale>
#include <QString>

#include "SessionSamples.h"
#include "ui/recordings/model/RecordingsTableModel.h"

namespace velmorant {
namespace {

TEST(RecordingsTableModel, CellsReadAsThePaneShowsThem) {
    RecordingsTableModel model;
    auto live = session("/rec", "Session B", true);
    live.byteSize = 999;
    auto broken = session("/rec", std::string("Session \xff\xfe"));
    model.setRows({live, broken});
    EXPECT_EQ(model.columnCount(), 5);
    EXPECT_EQ(model.data(model.index(0, 4), Qt::DisplayRole).toString(), "999 B");
    EXPECT_EQ(model.data(model.index(1, 4), Qt::DisplayRole).toString(), "2.50 GB");
    EXPECT_EQ(model.data(model.index(0, 3), Qt::DisplayRole).toString(), "12");
    EXPECT_EQ(model.data(model.index(0, 0), Qt::AccessibleTextRole).toString(), "Session B, recording now");
    // A name that is not UTF-8 still reads, with replacement marks.
    EXPECT_TRUE(model.data(model.index(1, 0), Qt::DisplayRole).toString().startsWith("Session "));
    const int widths[] = {0, 150, 0, 80, 90};
    for (int section = 0; section < 5; ++section) EXPECT_EQ(model.fixedWidth(section), widths[section]);
    model.setCompact(true);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Size");
    EXPECT_EQ(model.fixedWidth(1), 80);
    EXPECT_EQ(model.data(model.index(0, 0), Qt::AccessibleTextRole).toString(),
              "Session B, recording now, 1080p59.94 \u00b7 ProRes 422");

    // The date: day, short month, the locale's hour and minute; no year, no seconds.
    const QString english = RecordingsTableModel::dateText(live.date, QLocale(QLocale::English, QLocale::UnitedStates));
    const QString german = RecordingsTableModel::dateText(live.date, QLocale(QLocale::German, QLocale::Germany));
    EXPECT_TRUE(english.contains("AM") || english.contains("PM")) << english.toStdString();
    EXPECT_FALSE(german.contains("AM") || german.contains("PM")) << german.toStdString();
    EXPECT_FALSE(english.contains("2026")) << english.toStdString();
}

}  // namespace
}  // namespace velmorant
