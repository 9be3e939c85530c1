// The nudges, the metrics line and the distance bar: the nudges' limits and raise question,
// the line's fitting, the bar's drawing, and what a clock tick repaints.
#include "ui/delay/DelayNudges.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <QAccessible>
#include <QIcon>
#include <QImage>
#include <QTest>

#include "DelayTestModel.h"
#include "settings/AppSettings.h"
#include "ui/delay/DelayMetricsViews.h"
#include "ui/delay/model/DelayDistanceBarRules.h"
#include "ui/delay/model/DelayModelWatch.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/Theme.h"
#include "support/PaintsSettle.h"

namespace velmorant {
namespace {

using test::DelayTestModel;

// Each row starts from a set delay and clicks the real button, so the limits are checked along the
// path a user takes. 3 - 5 gives -2 and ends at 1, 7198 + 5 gives 7203 and ends at 7200, and at
// 7200 a further step changes nothing.
TEST(DelayNudges, StepsAreClampedNotRounded) {
    DelayTestModel m;
    DelayNudges view(m.state, m.state, m.state.settings(), m.state.alertsModel, false);
    // The member pointer lets a row name its button as data; the loop applies it to the one shared
    // view.
    struct Row {
        double configured, expected;
        QToolButton* (DelayNudges::*button)() const;
    };
    const Row table[] = {
        {3, 1, &DelayNudges::shorter},        {7198, 7200, &DelayNudges::longer}, {7200, 7200, &DelayNudges::longer},
        {30, 25, &DelayNudges::shorter},      {30, 35, &DelayNudges::longer},
    };
    // The view was built before these settings change, so a click has to start from the delay
    // configured at that moment and not from one remembered at construction.
    for (const Row& row : table) {
        m.settings().programDelaySeconds.set(row.configured);
        QTest::mouseClick((view.*row.button)(), Qt::LeftButton);
        EXPECT_EQ(m.settings().programDelaySeconds(), row.expected) << row.configured;
    }
    // 2.5 - 5 is -2.5, which the lower limit lifts to 1, while 2.5 + 5 keeps its half second.
    EXPECT_EQ(DelayNudges::requested(2.5, -5), 1);  // not rounded here
    EXPECT_EQ(DelayNudges::requested(2.5, 5), 7.5);
    m.settings().programDelaySeconds.set(1);
    EXPECT_FALSE(view.shorter()->isEnabled());
    EXPECT_TRUE(view.longer()->isEnabled());
    // At 3 a full step of 5 no longer fits, yet the button stays enabled because a clamped step
    // still moves the delay to 1. It is disabled only where no movement is left.
    m.settings().programDelaySeconds.set(3);
    EXPECT_TRUE(view.shorter()->isEnabled());
    EXPECT_EQ(view.shorter()->accessibleName(), "Shorten the delay by 5 seconds");
    EXPECT_EQ(view.longer()->accessibleName(), "Lengthen the delay by 5 seconds");
}

// The palette is changed on the view and the pixels are read from its buttons' icons, so the test
// covers the whole way from the parent's palette to the drawn symbol.
TEST(DelayNudges, TheSymbolsFollowASwitchOfAppearance) {
    DelayTestModel m;
    DelayNudges view(m.state, m.state, m.state.settings(), m.state.alertsModel, false);
    // Whether the icon holds a pixel close to `ink`.
    const auto drawnIn = [](const QToolButton* button, const QColor& ink) {
        const QImage image = button->icon().pixmap(QSize(28, 28)).toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Soft edge pixels have a low alpha and are passed over. The two inks lie 240
                // apart in each channel, so with a tolerance of 40 an icon still drawn in the
                // first ink cannot match the second.
                if (c.alpha() > 200 && std::abs(c.red() - ink.red()) < 40 && std::abs(c.green() - ink.green()) < 40 &&
                    std::abs(c.blue() - ink.blue()) < 40)
                    return true;
            }
        return false;
    };
    for (const QColor ink : {QColor(250, 250, 250), QColor(10, 10, 10)}) {
        QPalette palette = view.palette();
        palette.setColor(QPalette::ButtonText, ink);
        view.setPalette(palette);
        EXPECT_TRUE(drawnIn(view.shorter(), ink)) << ink.name().toStdString();
        EXPECT_TRUE(drawnIn(view.longer(), ink)) << ink.name().toStdString();
    }
}

TEST(DelayNudges, HelpTellsWhatTheChangeWouldDoNow) {
    DelayTestModel m;
    m.setDelay(ProgramDelayState::onAir(), 30);
    DelayNudges view(m.state, m.state, m.state.settings(), m.state.alertsModel, true);
    // The first check ties the help to the model's own preview, and the second pins the wording,
    // which would otherwise be free to change in both places at once.
    EXPECT_EQ(view.helpText(5), "Lengthen the delay to 35 s. " + m.state.delayChangePreview(35));
    EXPECT_EQ(view.helpText(5), "Lengthen the delay to 35 s. Program freezes for about 5 s while the extra time records.");
    // Sending the event directly avoids the hover delay. The text is read only afterwards, so it
    // may be composed as late as the event itself.
    QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), QPoint(2, 2));
    QApplication::sendEvent(view.shorter(), &tip);
    EXPECT_EQ(view.shorter()->toolTip().toStdString(), "Shorten the delay to 25 s. " + m.state.delayChangePreview(25));
}

TEST(DelayNudges, ARaiseViewersWouldSeeAsksFirst) {
    DelayTestModel m;
    m.setDelay(ProgramDelayState::onAir(), 30);
    m.setOnAir(true);
    DelayNudges view(m.state, m.state, m.state.settings(), m.state.alertsModel, false);
    // The question depends on this freeze: going from 30 to 35 needs 5 s of extra recording.
    ASSERT_EQ(m.state.delayRaiseFreezeSeconds(35), 5);

    QTest::mouseClick(view.longer(), Qt::LeftButton);
    QMessageBox* question = view.change().question();
    ASSERT_NE(question, nullptr);
    // The requested delay is held here while the question is open; cancelling has to drop it and
    // leave the setting at 30.
    EXPECT_EQ(view.change().pendingRaise(), 35);
    EXPECT_EQ(question->text().toStdString(), m.state.delayRaiseConfirmationTitle(5));
    EXPECT_EQ(question->informativeText().toStdString(), m.state.delayRaiseConfirmationMessage(5, 35));
    questionButton(question, "Cancel")->click();
    EXPECT_EQ(m.settings().programDelaySeconds(), 30);
    EXPECT_FALSE(view.change().pendingRaise());
    EXPECT_TRUE(m.alerts().empty());

    // Confirmed, with a buffer too short for it: the note is an info alert named for the new delay.
    m.settings().bufferDurationSeconds.set(30);
    // The cancelled question is finished with, so a second click has to raise a new one, and the
    // pointer is fetched again instead of reusing the old one.
    QTest::mouseClick(view.longer(), Qt::LeftButton);
    questionButton(view.change().question(), "Raise Delay")->click();
    EXPECT_EQ(m.settings().programDelaySeconds(), 35);
    ASSERT_EQ(m.alerts().size(), 1u);
    EXPECT_EQ(m.alerts()[0].title, "Delay 35 s");
    EXPECT_EQ(m.alerts()[0].severity, OperatorAlert::Severity::info);
}

TEST(DelayMetricsLine, ShowsTheLongestCandidateThatFits) {
    DelayTestModel m;
    m.setDelay(ProgramDelayState::onAir(), 30);
    // Changing one field of a snapshot keeps the other clock values as they were when it is
    // applied.
    ClocksSnapshot clocks = m.state.clocks.snapshot();
    clocks.bufferHeldSeconds = 59.9;
    m.state.clocks.apply(clocks);
    DelayMetricsLine line(delayMetricsFeed(m.state));
    line.show();  // resize events reach a shown widget
    ASSERT_EQ(line.parts().size(), 4u);
    const auto candidates = metricsCandidates(line.parts());
    // The widths below are measured in the caption font; they match the line's own fitting only
    // while it measures with the same font.
    const QFontMetrics metrics(Fonts::caption());
    for (size_t shown = 0; shown < candidates.size(); ++shown) {
        // The width is exactly that of one candidate, so it must be accepted without spare room
        // while the longer ones before it are refused.
        line.resize(metrics.horizontalAdvance(QString::fromStdString(candidates[shown])), 14);
        EXPECT_EQ(line.shown(), candidates[shown]);
    }
    EXPECT_EQ(candidates[2], line.parts()[0] + " \u00B7 " + line.parts()[1]);
    line.resize(1, 14);  // nothing fits: the first part alone
    EXPECT_EQ(line.shown(), line.parts()[0]);
}

TEST(DelayMetricsLine, TurnsFromSecondaryToPrimaryWithIncreasedContrast) {
    // Declared first, so it is destroyed last and outlives the line that reacts to it.
    test::ScopedAccessibility accessibility;
    DelayTestModel m;
    m.setDelay(ProgramDelayState::onAir(), 30);
    DelayMetricsLine line(delayMetricsFeed(m.state));
    line.resize(line.sizeHint());
    line.show();
    // An empty line would have no primary pixels either, and the first zero below would then prove
    // nothing.
    ASSERT_FALSE(line.shown().empty());
    const QColor primary = Theme::primary(colorSchemeOf(&line));
    // Each call renders the widget afresh, so the count reflects the contrast setting in force at
    // that moment.
    const auto primaryPixels = [&] {
        const QImage image = line.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) count += test::near(image.pixelColor(x, y), primary, 24);
        return count;
    };
    EXPECT_EQ(primaryPixels(), 0) << "secondary ink with standard contrast";
    accessibility.set({.increaseContrast = true});
    EXPECT_GT(primaryPixels(), 0) << "primary ink with increased contrast";
    accessibility.set({});
    EXPECT_EQ(primaryPixels(), 0) << "back to secondary";
}

TEST(DelayDistanceBar, IsHiddenFromAccessibility) {
    DelayTestModel m;
    m.setDelay(ProgramDelayState::onAir(), 20);
    DelayDistanceBar bar(delayMetricsFeed(m.state));
    bar.resize(260, 9);
    // Qt reports a widget that is not shown as invisible anyway, so the bar must be on show for
    // the state to say something about the bar itself.
    bar.show();
    QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(&bar);
    ASSERT_NE(a11y, nullptr);
    EXPECT_TRUE(a11y->state().invisible);
}

TEST(DelayDistanceBar, DrawsTheFillAndTwoMarks) {
    DelayTestModel m;
    m.setDelay(ProgramDelayState::onAir(), 20);
    m.state.programDelay.mutate([](ProgramDelayStatus& s) { s.safety = SafetyLevel::critical; });
    DelayDistanceBar bar(delayMetricsFeed(m.state));
    bar.resize(260, 9);
    const QImage image = bar.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const DelayMetrics::Bar measure = bar.measure();
    // The fill: the on-air colour from the left to filled × 260 along the bar's middle row.
    int fillEnd = 0;
    // The minimum mark covers this column and the next. Both are left out of the fill scan because
    // the mark is painted over the fill there.
    const int skip = int(std::round(DelayDistanceBarRules::markX(measure.minimum, 260)));
    for (int x = 0; x < 260; ++x) {
        if (x >= skip && x < skip + 2) continue;
        // The last matching column wins, and adding 1 turns its index into a width: a fill ending
        // at column 129 measures 130.
        if (test::near(image.pixelColor(x, 4), Theme::onAir(), 40)) fillEnd = x + 1;
    }
    EXPECT_NEAR(fillEnd, measure.filled * 260, 2);
    // The minimum mark: 2 px wide and 9 px high in the caution colour.
    int markPixels = 0;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 260; ++x) markPixels += test::near(image.pixelColor(x, y), Theme::caution(), 10);
    // 2 × 9 = 18. The exact count also shows that nothing else on the bar is drawn in this colour,
    // and the two opposite corners below fix where the mark sits.
    EXPECT_EQ(markPixels, 18);
    EXPECT_TRUE(test::near(image.pixelColor(skip, 0), Theme::caution(), 10));
    EXPECT_TRUE(test::near(image.pixelColor(skip + 1, 8), Theme::caution(), 10));

    bar.resize(0, 9);  // no width: nothing to draw, and no crash
    (void)bar.grab();
}

TEST(DelayControlsPainting, AClockTickRepaintsOnlyWhatChanged) {
    DelayTestModel m;
    m.setDelay(ProgramDelayState::onAir(), 30);
    QWidget row;
    // The row owns its three children and deletes them, so they are created with new and never
    // deleted here.
    auto* nudges = new DelayNudges(m.state, m.state, m.state.settings(), m.state.alertsModel, false, &row);
    auto* line = new DelayMetricsLine(delayMetricsFeed(m.state), &row);
    auto* bar = new DelayDistanceBar(delayMetricsFeed(m.state), &row);
    nudges->move(0, 0);
    line->setGeometry(0, 30, 400, 16);
    bar->setGeometry(0, 50, 260, 9);
    row.resize(420, 60);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    int nudgePaints = 0;
    struct Counter : QObject {
        int* count;
        explicit Counter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++*count;
            // Returning false lets the event go on to the button, so counting does not stop it
            // from painting.
            return false;
        }
    } counter(&nudgePaints);
    nudges->shorter()->installEventFilter(&counter);
    nudges->longer()->installEventFilter(&counter);
    // Paints left over from showing the window would otherwise be counted as caused by the ticks,
    // so the baselines are taken only after this.
    ASSERT_TRUE(test::paintsSettle(row));
    nudgePaints = 0;
    const int linePaints = line->paints(), barPaints = bar->paints();

    // 100 ticks that move the live head and Program together: no figure changes.
    ClocksSnapshot clocks = m.state.clocks.snapshot();
    for (int tick = 0; tick < 100; ++tick) {
        // All three frames advance by one, so the distances between them stay the same while the
        // absolute positions and the date move.
        ++*clocks.liveFrame;
        ++*clocks.programFrame;
        ++*clocks.programLiveFrame;
        clocks.programDate = Date{} + std::chrono::milliseconds(50 * tick);
        m.state.clocks.apply(clocks);
        // Events are handled after every tick; otherwise Qt could merge the repaints of many ticks
        // into one.
        QApplication::processEvents();
    }
    EXPECT_EQ(nudgePaints, 0);
    EXPECT_EQ(line->paints(), linePaints);
    EXPECT_EQ(bar->paints(), barPaints);

    // Buffer growing by whole seconds changes the line (and only the line).
    clocks.bufferHeldSeconds = 61;
    m.state.clocks.apply(clocks);
    QApplication::processEvents();
    // Only an increase is required, since one change may take more than one paint event.
    EXPECT_GT(line->paints(), linePaints);
    EXPECT_EQ(bar->paints(), barPaints);
    EXPECT_EQ(nudgePaints, 0);
}

}  // namespace
}  // namespace velmorant
