// The diagnostics pane over a test model: the level filter and following the newest entry,
// freezing while not shown, the figures' redraws and bringing a figure into view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include <QAccessible>
#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QTest>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>

#include "ViewTestSupport.h"
#include "ui_alerts_model/LogEntrySamples.h"
#include "app/AppState.h"
#include "control/DiagnosticsFocusInbox.h"
#include "ui/alerts/DiagnosticStatCell.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/alerts/model/DiagnosticsLogModel.h"
#include "ui/alerts/DiagnosticsLogRow.h"
#include "ui/alerts/DiagnosticsView.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/PaintedText.h"
#include "ui/kit/RoleInk.h"

namespace velmorant {
namespace {

using namespace std::chrono_literals;

class DiagnosticsViewTest : public ::testing::Test {
protected:
    // Replaces the whole log in one change, whereas append below adds to the list in place; the
    // pane has to follow both.
    void log(std::vector<LogEntry> entries) { model->alertsModel.recentLog.set(std::move(entries)); }
    void append(LogEntry added) {
        model->alertsModel.recentLog.mutate([&](std::vector<LogEntry>& list) { list.push_back(std::move(added)); });
    }
    // Counts rows after the level filter, which is what the list shows and not what the model
    // holds.
    int rows() const { return view->logFilter()->rowCount(); }

    test::ScopedAccessibility accessibility{{.reduceMotion = true}};
    test::FakeAppState model;
    // Declared last, so the pane is built under reduced motion and destroyed before the model it
    // reads.
    std::unique_ptr<DiagnosticsView> view = std::make_unique<DiagnosticsView>(*model, *model, model->alertsModel, *model);
};

TEST_F(DiagnosticsViewTest, LevelSegmentsListEntriesAtOrAboveTheirLevel) {
    log({entry(LogLevel::debug, "d"), entry(LogLevel::info, "i"), entry(LogLevel::notice, "n"),
         entry(LogLevel::warning, "w"), entry(LogLevel::error, "e")});
    EXPECT_EQ(rows(), 4) << "the pane starts at Info";
    // Each level lists itself and all above it: Warning gives w and e, Info gives i, n, w and e.
    // The order moves up and down, so the filter must bring rows back as well as drop them.
    const std::pair<LogLevel, int> cases[] = {
        {LogLevel::warning, 2}, {LogLevel::debug, 5}, {LogLevel::error, 1}, {LogLevel::info, 4}};
    for (const auto& [level, expected] : cases) {
        view->chooseLevel(level);
        EXPECT_EQ(rows(), expected) << int(level);
    }
    EXPECT_EQ(DiagnosticsLogModel::categoryText(LogCategory::replay), "Vazaro");
}

TEST_F(DiagnosticsViewTest, TheLevelPickerIsOneSmallSegmentedControlThatFollowsTheChosenLevel) {
    log({entry(LogLevel::info, "i"), entry(LogLevel::warning, "w"), entry(LogLevel::error, "e")});
    view->resize(800, 600);
    view->show();
    SegmentedControl* picker = view->levelPicker();
    EXPECT_EQ(picker->segments(), (QStringList{"Debug", "Info", "Warnings", "Errors"}));
    // Index 1 is Info, the level the pane starts at.
    EXPECT_EQ(picker->currentIndex(), 1);
    EXPECT_EQ(picker->toolTip(), "Show. The lowest log level listed.");
    EXPECT_LT(picker->font().pointSizeF(), view->font().pointSizeF()) << "the small control size";
    // Segment 3 is Errors, which leaves only "e". The click point comes from the segment's own
    // rectangle, so it holds for any font or width.
    QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(3).center());
    EXPECT_EQ(rows(), 1);
    // Now the other way round: a level chosen in code moves the picker to Warnings, and the list
    // shows "w" and "e".
    view->chooseLevel(LogLevel::warning);
    EXPECT_EQ(picker->currentIndex(), 2);
    EXPECT_EQ(rows(), 2);
}

TEST_F(DiagnosticsViewTest, FollowsTheNewestListedEntryOnly) {
    std::vector<LogEntry> many;
    // Enough lines to overflow a pane 600 high; they are errors, so they stay listed at the level
    // chosen below.
    for (int i = 0; i < 200; ++i) many.push_back(entry(LogLevel::error, "line " + std::to_string(i)));
    log(many);
    view->resize(800, 600);
    view->show();
    QScrollBar* bar = view->logList()->verticalScrollBar();
    // Without a scroll range the checks below would compare 0 with 0 and prove nothing.
    ASSERT_GT(bar->maximum(), 0);
    view->logList()->scrollToTop();
    view->chooseLevel(LogLevel::error);
    // Goes into the model but not through the Error filter, so nothing new is listed and the
    // reader's place is kept.
    append(entry(LogLevel::debug, "quiet"));
    EXPECT_EQ(bar->value(), 0) << "a hidden entry does not move the list";
    append(entry(LogLevel::error, "loud"));
    // The entry is listed, so the list moves to its end; the maximum is read after the append and
    // already includes the new row.
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(DiagnosticsViewTest, TheFirstListingStartsAtTheTop) {
    std::vector<LogEntry> many;
    for (int i = 0; i < 200; ++i) many.push_back(entry(LogLevel::info, "line"));
    log(many);
    // A second pane, built when the log is already full: its first listing is no new entry to
    // follow, so it must not jump to the end.
    DiagnosticsView fresh(*model, *model, model->alertsModel, *model);
    fresh.resize(800, 600);
    fresh.show();
    EXPECT_EQ(fresh.logList()->verticalScrollBar()->value(), 0);
}

TEST_F(DiagnosticsViewTest, AnInactivePaneKeepsWhatItShowedAndCatchesUpAtOnce) {
    model->diagnostics.mutate([](DiagnosticsSnapshot& d) { d.uptimeSeconds = 3723; });
    log({entry(LogLevel::info, "one")});
    // 3723 seconds are 1 × 3600 + 2 × 60 + 3.
    EXPECT_EQ(view->statusText(), "Uptime 01:02:03");
    EXPECT_EQ(rows(), 1);

    view->setActive(false);
    // The count of label writes is cumulative, so it is noted here and compared after the changes.
    const int writes = view->labelWrites();
    // Uptime, a figure and the log all change while the pane is inactive, so each kind of update
    // is covered.
    model->diagnostics.mutate([](DiagnosticsSnapshot& d) {
        d.uptimeSeconds = 3724;
        d.writtenFrames = 99;
    });
    append(entry(LogLevel::info, "two"));
    EXPECT_EQ(view->statusText(), "Uptime 01:02:03");
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(view->labelWrites(), writes) << "no work while hidden";

    // Becoming active reads the current state itself; no further change of the model is needed
    // before the checks below.
    view->setActive(true);
    EXPECT_EQ(view->statusText(), "Uptime 01:02:04");
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(view->statCell("written")->stat().value, "99");
}

TEST_F(DiagnosticsViewTest, ATickRedrawsOnlyTheFiguresThatChanged) {
    const int writes = view->labelWrites();
    model->diagnostics.mutate([](DiagnosticsSnapshot& d) { d.writtenFrames = 1; });
    // One changed figure costs one label write; the other cells keep their texts.
    EXPECT_EQ(view->labelWrites(), writes + 1);
    model->diagnostics.mutate([](DiagnosticsSnapshot& d) { d.uptimeSeconds = 1; });
    EXPECT_EQ(view->labelWrites(), writes + 1) << "the uptime is not a figure";
    model->diagnostics.mutate([](DiagnosticsSnapshot& d) { d.droppedFrames = 2; });
    // The spoken name joins label, value, detail and problem, so the warning does not rest on
    // colour alone.
    EXPECT_EQ(view->statCell("dropped")->accessibleName(), "Dropped frames: 2, Device gaps 0, problem: frames dropped");
    QAccessibleInterface* cell = QAccessible::queryAccessibleInterface(view->statCell("dropped"));
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->text(QAccessible::Name).endsWith("problem: frames dropped"));
}

TEST_F(DiagnosticsViewTest, AFocusRequestCentresItsFigureAtOnceUnderReduceMotion) {
    view->resize(800, 300);
    view->show();
    // The scroll range and the figure's position exist only after the layout has run.
    QApplication::processEvents();
    QScrollBar* bar = view->statsArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the figures need scrolling in a short pane";
    // The inbox is shared by the whole process, so a request left in it could reach another test;
    // each one posted here is used up.
    auto& inbox = DiagnosticsFocusInbox::shared();
    // Times are passed in explicitly, so a request can be made one second old without waiting.
    const auto now = DiagnosticsFocusInbox::Clock::now();
    inbox.post("programSoundGaps", now);
    view->consume(now + 1s);
    EXPECT_GT(bar->value(), 0);
    // Read right after consume, with no event loop in between, so an animated scroll would not
    // have arrived yet.
    EXPECT_EQ(bar->value(), view->scrollTarget("programSoundGaps")) << "scrolled without animation";
    // Keyboard focus moves with the scroll, so the figure is marked even without the highlight.
    EXPECT_TRUE(view->statCell("programSoundGaps")->hasFocus());
    EXPECT_FALSE(view->highlighted()) << "no highlight under reduce motion";
    EXPECT_EQ(view->statCell("programSoundGaps")->highlightLevel(), 0);
    EXPECT_FALSE(inbox.take(now + 1s)) << "used up";

    // Unknown ids are used up without any change.
    const int position = bar->value();
    // An id with no cell must leave the scroll position alone and still be taken out of the inbox.
    inbox.post("nope", now);
    view->consume(now);
    EXPECT_EQ(bar->value(), position);
    EXPECT_FALSE(inbox.take(now));
}

TEST(DiagnosticsViewMotionTest, ANewerHighlightKeepsItsOwnTime) {
    test::ScopedAccessibility accessibility{{.reduceMotion = false}};
    test::FakeAppState model;
    DiagnosticsView view(*model, *model, model->alertsModel, *model);
    auto& inbox = DiagnosticsFocusInbox::shared();
    const auto now = DiagnosticsFocusInbox::Clock::now();
    inbox.post("dropped", now);
    view.consume(now);
    // Each highlight has a generation number; keeping the first lets the test play its late timer
    // below.
    const int first = view.highlightGeneration();
    EXPECT_EQ(view.highlighted(), "dropped");
    inbox.post("fps", now + 1s);
    view.consume(now + 1s);
    EXPECT_EQ(view.highlighted(), "fps");
    // Only one figure is highlighted at a time: the new request ends the old one at once.
    EXPECT_FALSE(view.statCell("dropped")->isHighlighted());
    // Ends the highlight with the old number, as the first timer would. It no longer matches, so
    // "fps" stays lit.
    view.endHighlight(first);
    EXPECT_EQ(view.highlighted(), "fps") << "the first timer does not clear the second highlight";
    EXPECT_TRUE(view.statCell("fps")->isHighlighted());
    // The current number does match and clears the highlight.
    view.endHighlight(view.highlightGeneration());
    EXPECT_FALSE(view.highlighted());
}

TEST(DiagnosticsViewMotionTest, TheScrollAndTheHighlightAnimate) {
    test::ScopedAccessibility accessibility{{.reduceMotion = false}};
    test::FakeAppState model;
    DiagnosticsView view(*model, *model, model->alertsModel, *model);
    view.resize(800, 300);
    view.show();
    QApplication::processEvents();
    QScrollBar* bar = view.statsArea()->verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);
    auto& inbox = DiagnosticsFocusInbox::shared();
    const auto now = DiagnosticsFocusInbox::Clock::now();
    inbox.post("programSoundGaps", now);
    view.consume(now);
    DiagnosticStatCell* cell = view.statCell("programSoundGaps");
    const int target = view.scrollTarget("programSoundGaps");
    // With a target of 0 the comparison on the next line could not tell an animated scroll from
    // none.
    ASSERT_GT(target, 0);
    // Read before any event is processed, so the animation has not yet reached its end.
    EXPECT_LT(bar->value(), target) << "the scroll eases to the figure";
    EXPECT_LT(cell->highlightLevel(), 1) << "the fill fades in";
    EXPECT_TRUE(cell->isHighlighted());
    // Runs the event loop until the value is reached, for at most 10 seconds; the scroll has to
    // end exactly on the target.
    QTRY_COMPARE_WITH_TIMEOUT(bar->value(), target, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(cell->highlightLevel(), 1.0, 10000);

    // Ends the highlight by hand instead of waiting for its time to pass.
    view.endHighlight(view.highlightGeneration());
    // The flag drops at once while the fill level falls gradually, so the two differ during the
    // fade.
    EXPECT_FALSE(cell->isHighlighted());
    EXPECT_GT(cell->highlightLevel(), 0) << "the fill fades out";
    QTRY_COMPARE_WITH_TIMEOUT(cell->highlightLevel(), 0.0, 10000);
}

TEST(DiagnosticStatCellTest, ALitCellFillsWithTheAccentAndAChangedFigureRepaintsOnlyItsTexts) {
    DiagnosticStatCell cell;
    cell.resize(200, cell.sizeHint().height());
    // The return value counts the texts that changed: label, value and detail on first use, none
    // when the same figure comes again.
    EXPECT_EQ(cell.setStat({"fps", "Recording FPS", "59.9", "Expected 59.9", std::nullopt, std::nullopt}), 3);
    EXPECT_EQ(cell.setStat({"fps", "Recording FPS", "59.9", "Expected 59.9", std::nullopt, std::nullopt}), 0);
    // Only the value differs among the three texts, so the count is 1, although a role and a
    // problem were added too.
    EXPECT_EQ(cell.setStat({"fps", "Recording FPS", "59.4", "Expected 59.9", Theme::Role::caution, "below expected"}), 1);
    EXPECT_EQ(cell.accessibleName(), "Recording FPS: 59.4, Expected 59.9, problem: below expected");
    const int height = cell.sizeHint().height();
    // The height must hold for any text, or a changing figure would shift the grid around it.
    cell.setStat({"fps", "Recording FPS", "59.4 and a great deal more text than fits", "x", std::nullopt, std::nullopt});
    EXPECT_EQ(cell.sizeHint().height(), height) << "texts never change the cell's size";

    // Half the margin in from the left edge, at mid height: the fill reaches this point and the
    // texts do not.
    const QPoint corner(DiagnosticStatCell::fillMargin / 2, cell.height() / 2);
    const QColor plain = test::grabbed(cell).pixelColor(corner);
    // The second argument turns the animation off, so the level is 1 at once and the grab shows
    // the full fill.
    cell.setHighlighted(true, false);
    EXPECT_EQ(cell.highlightLevel(), 1);
    const QColor lit = test::grabbed(cell).pixelColor(corner);
    EXPECT_FALSE(test::near(plain, lit, 2)) << "the fill shows at the cell's edge";
    cell.setHighlighted(false, false);
    EXPECT_TRUE(test::near(test::grabbed(cell).pixelColor(corner), plain, 2));
}

TEST(DiagnosticStatCellTest, ALongValueShrinksToFourFifthsOfItsSizeBeforeItIsCutAndThenIsReadInTheToolTip) {
    // The font of a value at scale 1; the scale measured below is relative to it.
    const QFont natural = Fonts::text(20, QFont::DemiBold);
    constexpr int width = 200;
    // The width left for a text between the two margins of the cell.
    const double room = width - 2 * DiagnosticStatCell::fillMargin;
    // A value of digits about `share` times as wide as the room at the natural size.
    const auto valueOf = [&](double share) {
        // Adds digits while one more still fits the share, so the length adapts to the font of the
        // machine running the test.
        QString value;
        while (QFontMetricsF(natural).horizontalAdvance(value + "8") <= room * share) value += "8";
        return value;
    };
    struct Case {
        const char* name;
        double share;
        double smallestScale, largestScale;
        bool whole;
    };
    // At 1.1 times the room the value needs a scale of about 1 / 1.1 = 0.91, which is allowed. At
    // 1.6 it would need 0.63, below the floor of 0.8, so it stays at 0.8 and is cut.
    const Case cases[] = {
        {"fits", 0.95, 1.0, 1.0, true},
        {"a little too long", 1.1, 0.8, 0.95, true},
        {"far too long", 1.6, 0.8, 0.8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiagnosticStatCell cell;
        cell.resize(width, cell.sizeHint().height());
        const QString value = valueOf(c.share);
        cell.setStat({"fps", "Recording FPS", value.toStdString(), "Expected 59.94", std::nullopt, std::nullopt});
        // Notes are taken only while painting, so noting is on before the grab. The switch is not
        // tied to this cell, so it goes off again once the notes are copied.
        PaintedText::setNoting(true);
        cell.grab();
        const std::vector<PaintedText::Note> notes = PaintedText::notes(cell);
        PaintedText::setNoting(false);
        // The cell paints several texts; the value is found by its whole text, which the note
        // keeps even when less was drawn.
        const auto drawnValue = std::find_if(notes.begin(), notes.end(), [&](const auto& n) { return n.whole == value; });
        ASSERT_NE(drawnValue, notes.end());
        const double scale = drawnValue->font.pointSizeF() / natural.pointSizeF();
        // The small allowance absorbs rounding in the division of font sizes.
        EXPECT_GE(scale, c.smallestScale - 1e-9);
        EXPECT_LE(scale, c.largestScale + 1e-9);
        EXPECT_EQ(drawnValue->drawn == value, c.whole) << drawnValue->drawn.toStdString();
        // A value cut to its line is read whole in the tool tip, which is the spoken label.
        EXPECT_EQ(cell.toolTip(), c.whole ? QString() : cell.accessibleName());
        EXPECT_EQ(drawnValue->carriesWholeText, !c.whole);
        // The noted room is in whole pixels, so the exact width is rounded up before the
        // comparison.
        EXPECT_LE(drawnValue->room.width(), int(std::ceil(room)));
    }
}

TEST_F(DiagnosticsViewTest, RowsTakeASecondLineWhenThePaneIsNarrow) {
    log({entry(LogLevel::error, "disk gone")});
    // 700 is the narrowest width that keeps one line; 699 below is the first to need two, so the
    // pair pins the limit.
    view->resize(700, 600);
    view->show();
    QApplication::processEvents();
    const QModelIndex first = view->logFilter()->index(0, 0);
    EXPECT_FALSE(view->logDelegate()->narrow());
    const int wide = view->logList()->visualRect(first).height();
    view->resize(699, 600);
    QApplication::processEvents();
    EXPECT_TRUE(view->logDelegate()->narrow());
    EXPECT_GT(view->logList()->visualRect(first).height(), wide);
    // "disk gone" has 9 characters, so the tool tip must end with the whole message.
    EXPECT_EQ(first.data(Qt::ToolTipRole).toString().right(9), "disk gone") << "the whole line as the tooltip";
}

TEST_F(DiagnosticsViewTest, ALogMessageThatLooksLikeMarkupIsShownAsItStands) {
    log({entry(LogLevel::warning, "<b>peer</b> said <i>no</i>")});
    const QModelIndex first = view->logFilter()->index(0, 0);
    ASSERT_TRUE(first.isValid());
    const QString line = first.data(Qt::DisplayRole).toString();
    EXPECT_TRUE(line.endsWith("<b>peer</b> said <i>no</i>"));
    // The tool tip, as a reader sees it, equals the listed line, tags included.
    EXPECT_EQ(test::shownToolTip(first.data(Qt::ToolTipRole).toString()), line);
}

TEST_F(DiagnosticsViewTest, FiguresFillFourColumnsWideAndTwoNarrowWithoutSqueezingACell) {
    view->resize(900, 700);
    view->show();
    QApplication::processEvents();
    // Counts the distinct tops and lefts of the cells, which gives rows and columns without asking
    // the layout, and checks on the way that each cell has its full height.
    const auto rowsAndColumns = [&] {
        std::set<int> rows, columns;
        for (const std::string& id : DiagnosticStat::ids()) {
            const DiagnosticStatCell* cell = view->statCell(id);
            rows.insert(cell->y());
            columns.insert(cell->x());
            EXPECT_EQ(cell->height(), cell->sizeHint().height()) << id;
        }
        // Compares each row with the next; the set is sorted, and the loop stops at the last row,
        // which has no successor.
        for (auto row = rows.begin(); row != rows.end() && std::next(row) != rows.end(); ++row)
            EXPECT_GE(*std::next(row) - *row, view->statCell("fps")->sizeHint().height()) << "rows overlap";
        return std::pair(rows.size(), columns.size());
    };
    // Five rows of four and ten rows of two both have room for 20 figures, so the same cells are
    // rearranged and none is dropped.
    EXPECT_EQ(rowsAndColumns(), std::pair(size_t(5), size_t(4)));
    view->resize(500, 700);
    QApplication::processEvents();
    EXPECT_EQ(rowsAndColumns(), std::pair(size_t(10), size_t(2)));
    EXPECT_GT(view->statsArea()->verticalScrollBar()->maximum(), 0) << "the taller grid scrolls";
}

TEST(DiagnosticsLogDelegateTest, DrawsTheLevelInItsInkAndElidesTheMessageInsideTheRow) {
    DiagnosticsLogModel model;
    // 300 wide letters cannot fit a row of 600 pixels, so the message has to be elided.
    model.follow({entry(LogLevel::error, std::string(300, 'W'))});
    QListView list;  // the delegate's palette and appearance
    DiagnosticsLogDelegate delegate;
    // The image is 100 pixels wider than the row, so anything drawn past the row's end lands where
    // it can be seen.
    QImage image(700, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.widget = &list;
    option.rect = QRect(0, 0, 600, 40);
    // Painted as an unselected row, so the level is looked for in its own ink.
    option.state &= ~QStyle::State_Selected;
    {
        // The painter lives only in this block, so it has finished with the image before the
        // pixels are read.
        QPainter painter(&image);
        delegate.paint(&painter, option, model.index(0, 0));
    }
    // Laid out for the same 600 pixels as the painted row, which gives the rectangle in which the
    // level must appear.
    const LogRowLayout row = delegate.layout(600);
    const QColor ink = RoleInk{Theme::Role::destructive}.resolve(&list);
    bool levelInk = false;
    // One pixel close to the ink is enough; the tolerance of 40 allows for the soft edges of the
    // letters.
    for (int x = int(row.level.left()); x < int(row.level.right()) && !levelInk; ++x)
        for (int y = 0; y < int(row.height) && !levelInk; ++y) levelInk = test::near(image.pixelColor(x, y), ink, 40);
    EXPECT_TRUE(levelInk) << "an error's level is drawn in the destructive ink";
    // Every pixel from column 600 to 699 must have kept the transparent fill; the test stops at
    // the first that did not.
    for (int x = 600; x < 700; ++x)
        for (int y = 0; y < 40; ++y) ASSERT_EQ(image.pixelColor(x, y).alpha(), 0) << "drawn beyond the row at " << x;
}

}  // namespace
}  // namespace velmorant
