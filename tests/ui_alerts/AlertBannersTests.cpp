// The banner over the stage and its list, offscreen over a test model: what shows for the
// model's alerts, the remedy that gives way to a narrow row, dismissal by title, the list's
// remedies and Dismiss All.
#include <stdexcept>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QGraphicsEffect>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include "ViewTestSupport.h"
#include "app/AppState.h"
#include "ui/alerts/AlertBanners.h"
#include "ui/alerts/AlertListPopover.h"
#include "ui/alerts/model/AlertWording.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/kit/model/Theme.h"
#include "ui/kit/QtText.h"

namespace velmorant {
namespace {

using Severity = OperatorAlert::Severity;

/// A stage that paints itself in one colour (its palette stays the window's).
class LoudStage : public QWidget {
public:
    explicit LoudStage(QColor colour) : colour_(colour) {}

protected:
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // handler returns.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

private:
    QColor colour_;
};

class AlertBannersTest : public ::testing::Test {
protected:
    // Builds the alert first and appends that same object, so the returned copy carries the id the
    // tests later look for in the banner, the list and the model.
    OperatorAlert post(Severity severity, const char* title, const char* detail = "") {
        auto alert = OperatorAlert::make(severity, title, detail);
        model->alertsModel.append(alert);
        return alert;
    }
    const std::vector<OperatorAlert>& alerts() { return model->alertsModel.alerts(); }

    // Members are built in this order and destroyed in reverse. Reduced motion is already in force
    // when the banner is built, so it shows and hides at once and the tests can check it right
    // after a post, and the banner goes before the model it refers to.
    test::ScopedAccessibility accessibility{{.reduceMotion = true}};
    test::FakeAppState model;
    AlertBanners banners{model->alertsModel, *model, model->delayEditsModel, alertWording(*model)};
};

TEST_F(AlertBannersTest, ShowsTheBannerAlertInTheOperatorsWordingAndFollowsDismissals) {
    EXPECT_TRUE(banners.isHidden());
    post(Severity::warning, "PROGRAM DELAY LOW");
    EXPECT_TRUE(banners.isHidden()) << "a delay-low alert alone takes no banner";

    // Two alerts share the title X, told apart by id and detail: this older one must stay behind
    // the newer one and still leave with it.
    const auto a = post(Severity::warning, "X", "first");
    post(Severity::info, "Y");
    // A detail of blanks only.
    const auto c = post(Severity::critical, "Z", "  ");
    const auto d = post(Severity::warning, "X", "second");
    ASSERT_FALSE(banners.isHidden());
    // The critical alert wins although a warning was posted after it.
    EXPECT_EQ(banners.shownAlert()->id, c.id);
    // Four alerts stand behind Z, but the button counts titles: PROGRAM DELAY LOW, X and Y make 3,
    // with both X alerts counted once.
    EXPECT_EQ(banners.moreButton()->text(), "3 More");
    EXPECT_EQ(banners.moreButton()->accessibleName(), "3 more alerts");

    // Dismissing the banner's title brings the next one up.
    QTest::mouseClick(banners.dismissButton(), Qt::LeftButton);
    // Among the rest a warning outranks the info Y, and of the two X warnings the newer one is
    // shown.
    EXPECT_EQ(banners.shownAlert()->id, d.id);
    EXPECT_EQ(banners.titleLabel()->text(), "X");
    // The tool tip joins title and detail with a full stop and a space; without a detail it is the
    // title alone, as Y shows further down.
    EXPECT_EQ(banners.textColumn()->toolTip(), "X. second");
    EXPECT_EQ(banners.dismissButton()->accessibleName(), "Dismiss X");
    // ...and dismissing X removes the older X that the ranking hid.
    QTest::mouseClick(banners.dismissButton(), Qt::LeftButton);
    for (const auto& alert : alerts()) EXPECT_NE(alert.id, a.id);
    EXPECT_EQ(banners.titleLabel()->text(), "Y");
    // Y was posted with an empty detail, so the label is hidden rather than left as a blank line.
    EXPECT_TRUE(banners.detailLabel()->isHidden());
    EXPECT_EQ(banners.textColumn()->toolTip(), "Y");
    // The delay-low alert is still another alert.
    EXPECT_EQ(banners.moreButton()->text(), "1 More");

    // With Y gone only the delay-low alert remains, and it takes no banner: the banner hides while
    // the model still holds one alert.
    QTest::mouseClick(banners.dismissButton(), Qt::LeftButton);
    EXPECT_TRUE(banners.isHidden());
    EXPECT_EQ(alerts().size(), 1u);
}

TEST_F(AlertBannersTest, ACriticalOtherTurnsTheMoreButtonDestructive) {
    post(Severity::critical, "EMERGENCY CUT");
    post(Severity::warning, "Input disconnected");
    ASSERT_FALSE(banners.isHidden());
    // The emergency cut never takes the banner, even as the only critical alert, so the lesser
    // warning shows and the cut is counted under the button.
    EXPECT_EQ(banners.titleLabel()->text(), "Input disconnected");
    EXPECT_EQ(banners.moreButton()->text(), "1 More");
    EXPECT_EQ(banners.moreButton()->toolTip(), "Show every alert. One of them is critical.");
    // One title behind the banner gives the singular, against "3 more alerts" in the test above.
    // The severity goes into the description, so the name stays short.
    EXPECT_EQ(banners.moreButton()->accessibleName(), "1 more alert");
    EXPECT_EQ(banners.moreButton()->accessibleDescription(), "One of them is critical.");
    // As assistive technologies read it.
    QAccessibleInterface* more = QAccessible::queryAccessibleInterface(banners.moreButton());
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->text(QAccessible::Name), "1 more alert");
    EXPECT_EQ(more->text(QAccessible::Description), "One of them is critical.");
    // The expected ink is resolved for the banner's own colour scheme, so the check holds in light
    // and dark alike.
    EXPECT_TRUE(test::near(banners.moreButton()->palette().color(QPalette::ButtonText),
                           Theme::inkColor(Theme::Role::destructive, colorSchemeOf(&banners)), 0));
}

TEST_F(AlertBannersTest, TheRemedyGivesWayToANarrowRowAndStaysInTheList) {
    post(Severity::critical, "Stream stopped: network problem", "The network dropped.");
    post(Severity::info, "Y");
    // Narrow, wide and narrow again: the remedy has to come back when there is room and leave once
    // more, which a choice made only once would fail.
    for (const auto& [width, shown] : {std::pair{300, false}, std::pair{800, true}, std::pair{300, false}}) {
        banners.resize(width, AlertBanners::rowHeight);
        // isHidden reads the button's own flag; isVisible would also depend on whether its parents
        // are on screen.
        EXPECT_EQ(!banners.remedyButton()->isHidden(), shown) << width;
    }
    // The last width was 300, so the button is hidden here and still keeps its wording.
    EXPECT_EQ(banners.remedyButton()->text(), "Go Live\u2026");

    // One look at each width over a stage of a loud colour: the rounded corner lets the stage
    // through, the surface covers it, and the remedy shows only where it fits.
    for (const auto& [width, remedy] : {std::pair{300, false}, std::pair{800, true}}) {
        const QColor loud(255, 0, 255);
        LoudStage stage(loud);
        stage.resize(width, AlertBanners::rowHeight);
        // A second banner over the same model, built when the alerts are already there. It is
        // declared after the stage, its parent, so it is destroyed first and the stage does not
        // delete it again.
        AlertBanners onStage(model->alertsModel, *model, model->delayEditsModel, alertWording(*model), &stage);
        onStage.setGeometry(0, 0, width, AlertBanners::rowHeight);
        // grab paints the stage and its children without a window on screen; the conversion gives
        // the pixels a known format to compare.
        const QImage image = stage.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // One pixel in from the inset and one down lies within the surface's box but outside the
        // curve of its corner.
        EXPECT_TRUE(test::near(image.pixel(AlertBanners::bannerInset + 1, 1), loud)) << width;
        EXPECT_FALSE(test::near(image.pixel(width / 2, AlertBanners::rowHeight / 2), loud)) << width;
        EXPECT_EQ(!onStage.remedyButton()->isHidden(), remedy) << width;
    }

    banners.setShowsMore(true);
    AlertListPopover* list = banners.list();
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->entries().size(), 2u);
    // The list puts the critical alert first. The banner is still 300 wide, where its own remedy
    // is hidden, yet the entry offers one; the info alert has none to offer.
    ASSERT_NE(list->entries()[0].remedy, nullptr);
    EXPECT_EQ(list->entries()[1].remedy, nullptr);
    EXPECT_EQ(list->entries()[0].texts->accessibleName(), "Stream stopped: network problem, The network dropped.");
}

TEST_F(AlertBannersTest, ATitleTooLongForItsLineTakesTheDetailsLineRatherThanLoseItsEnd) {
    post(Severity::critical, "Recording paused: the drive is full", "Nothing new is being written.");
    banners.show();
    for (const auto& [width, wraps] : {std::pair{300, true}, std::pair{900, false}, std::pair{300, true}}) {
        banners.resize(width, AlertBanners::rowHeight);
        // Lets the layout settle after the resize before the labels are read.
        QApplication::processEvents();
        auto* title = static_cast<ElidingLabel*>(banners.titleLabel());
        // shownText is what the label draws, so equality with the full title means nothing was
        // elided at either width.
        EXPECT_EQ(title->shownText(), "Recording paused: the drive is full") << width;
        EXPECT_EQ(title->wordWrap(), wraps) << width;
        // Title wrapping and the detail's absence go together: at 300 the title takes both lines,
        // at 900 each text has a line of its own.
        EXPECT_EQ(banners.detailLabel()->isHidden(), wraps) << width;
        // The row is as tall as the title's two lines.
        if (wraps) EXPECT_LE(title->heightForWidth(title->width()), banners.sizeHint().height()) << width;
        EXPECT_EQ(banners.sizeHint().height() > AlertBanners::rowHeight, wraps) << width;
    }
}

TEST_F(AlertBannersTest, ANarrowBannerWrapsItsTextsAndNeverCompressesItsButtons) {
    // Over a stage narrowed by the inspector: the title, the detail and "1 More" stay whole.
    post(Severity::critical, "EMERGENCY CUT");
    // The warning takes the banner; the cut above it only supplies the "1 More" button that
    // competes for width.
    post(Severity::warning, "No holding slide chosen", "Choose a slide or a video in the Holding menu.");
    banners.show();
    ASSERT_FALSE(banners.moreButton()->isHidden());
    auto* title = static_cast<ElidingLabel*>(banners.titleLabel());
    auto* detail = static_cast<ElidingLabel*>(banners.detailLabel());
    // The full texts are kept before any resize, to compare with what the labels draw at each
    // width.
    const QString wholeTitle = title->text(), wholeDetail = detail->text();
    for (const int asked : {120, 260, 340, 1200}) {
        SCOPED_TRACE(asked);
        // A request below the banner's minimum is raised to it, so 120 tests the narrowest banner
        // a layout may give.
        const int width = std::max(asked, banners.minimumSizeHint().width());
        // The stage gives the banner its height from the texts fitted to the width it gave.
        for (int pass = 0; pass < 3; ++pass) {
            // The size hint depends on how the texts wrapped at the previous size, so each pass
            // feeds the next until the height has settled.
            banners.resize(width, banners.sizeHint().height());
            QApplication::processEvents();
        }
        EXPECT_EQ(title->shownText(), wholeTitle);
        // A wrapped text has the height of its lines; a line that is not wrapped fits its width.
        const auto holds = [](ElidingLabel* label) {
            if (label->wordWrap()) EXPECT_LE(label->heightForWidth(label->width()), label->height()) << label->text().toStdString();
            else EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << label->text().toStdString();
        };
        holds(title);
        // A wrapped title takes the detail's line, so the detail is checked only while the title
        // keeps to one line.
        if (!title->wordWrap()) {
            ASSERT_FALSE(detail->isHidden());
            EXPECT_EQ(detail->shownText(), wholeDetail);
            holds(detail);
        }
        EXPECT_GE(banners.moreButton()->width(), banners.moreButton()->sizeHint().width());
        EXPECT_EQ(banners.moreButton()->text(), "1 More");
        EXPECT_GE(banners.dismissButton()->width(), 24);
        // Buttons and texts lie inside the banner, side by side.
        EXPECT_LE(banners.textColumn()->geometry().right(), banners.moreButton()->geometry().left());
        EXPECT_LE(banners.dismissButton()->geometry().right(), width - AlertBanners::bannerInset);
    }
    // The narrowest banner holds its longest word.
    const QFontMetrics metrics(title->font());
    // "holding" is the longest word of the title. A word cannot wrap, so the minimum has to cover
    // it as well as the whole More button.
    EXPECT_GE(banners.minimumSizeHint().width(), metrics.horizontalAdvance("holding") + banners.moreButton()->sizeHint().width());
}

TEST_F(AlertBannersTest, ARemedyInTheListClosesTheListBeforeItRuns) {
    post(Severity::critical, "Stream stopped: encoder problem");
    post(Severity::info, "Y");
    banners.setShowsMore(true);
    AlertListPopover* list = banners.list();
    ASSERT_TRUE(list->isVisible());
    // Starts as true, so the test also fails if the remedy never changes the sidebar and the
    // listener never runs.
    bool listOpenWhenRun = true;
    // The listener runs while the remedy is changing the sidebar, so it records whether the list
    // was open at that very moment and not after the click.
    const Connection watch = model->sidebar.connect([&](SidebarItem) { listOpenWhenRun = list->isVisible(); });
    QTest::mouseClick(list->entries()[0].remedy, Qt::LeftButton);
    EXPECT_EQ(model->sidebar(), SidebarItem::diagnostics);
    EXPECT_FALSE(listOpenWhenRun);
    EXPECT_FALSE(banners.showsMore());
}

TEST_F(AlertBannersTest, DismissInTheListRemovesTheTitleAndDismissAllEmptiesEverything) {
    post(Severity::warning, "X");
    post(Severity::warning, "Y");
    post(Severity::warning, "X");
    banners.setShowsMore(true);
    AlertListPopover* list = banners.list();
    // Three alerts make two entries, because the list joins alerts of one title.
    ASSERT_EQ(list->entries().size(), 2u);
    QTest::mouseClick(list->entries()[0].dismiss, Qt::LeftButton);  // the newest X
    // Dismissing the X entry removes both X alerts from the model, not just the newest: three less
    // two leaves Y.
    EXPECT_EQ(alerts().size(), 1u);
    EXPECT_EQ(list->entries().size(), 1u);
    // The list stays open while an alert remains, so the operator can go on dismissing.
    EXPECT_TRUE(list->isVisible());

    post(Severity::critical, "Z");
    QTest::mouseClick(list->dismissAllButton(), Qt::LeftButton);
    EXPECT_TRUE(alerts().empty());
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(banners.showsMore());
    EXPECT_TRUE(banners.isHidden());
}

TEST_F(AlertBannersTest, TheEmergencyRowsFollowWhatViewersSeeWhileTheyShow) {
    const std::string fixed =
        "The program is held. Remove the problem with Set In, Set Out and Remove, then click Resume (H).";
    const std::string note = "Only the delayed program is held; viewers still see Input. Back to Delay (Ctrl+L).";
    // Edited delay is on Program before the cut is posted, so viewers see the held program and the
    // fixed sentence applies.
    model->program.mutate([](ProgramStatus& program) { program.source = ProgramSource::editedDelay; });
    // The detail "raw" must not appear anywhere: the wording replaces it with one of the two
    // sentences above.
    const auto cut = post(Severity::critical, "EMERGENCY CUT", "raw");
    post(Severity::info, "Y");
    ASSERT_EQ(banners.shownAlert()->title, "Y") << "the cut has a badge of its own, no banner";
    banners.setShowsMore(true);
    AlertListPopover* list = banners.list();
    ASSERT_TRUE(list->isVisible());
    // Looks the entry up by id on each call, since the entries can be rebuilt when the model
    // changes. The return type is spelled out because a lambda would otherwise return a copy.
    const auto row = [&]() -> const AlertListPopover::Entry& {
        for (const auto& entry : list->entries())
            if (entry.id == cut.id) return entry;
        // Ends the path on which no entry matches; GoogleTest reports the exception as a failure
        // of this test.
        throw std::runtime_error("no emergency row");
    };
    ASSERT_NE(row().detail, nullptr);
    EXPECT_EQ(row().detail->text().toStdString(), fixed);

    // The cut holds only the delayed program while Input is on Program: the row says so.
    model->delayEditsModel.isEmergencyActive.set(true);
    // With the cut active and the live input on Program, the open list rewords its row without
    // being opened again.
    model->program.mutate([](ProgramStatus& program) { program.source = ProgramSource::live; });
    EXPECT_EQ(row().detail->text().toStdString(), note);
    // The spoken name uses ordinary case instead of the title's capitals, and follows the detail
    // as it changes.
    EXPECT_EQ(row().texts->accessibleName().toStdString(), "Emergency cut, " + note);

    // Back to Delay: the cut holds what viewers see, and the fixed sentence returns.
    model->program.mutate([](ProgramStatus& program) { program.source = ProgramSource::editedDelay; });
    EXPECT_EQ(row().detail->text().toStdString(), fixed);
}

TEST_F(AlertBannersTest, TheListClosesWhenTheModelEmptiesTheAlerts) {
    post(Severity::warning, "X");
    post(Severity::info, "Y");
    banners.setShowsMore(true);
    ASSERT_TRUE(banners.list()->isVisible());
    // Empties the alerts in the model itself, with no button pressed, so the list has to close by
    // following the model.
    model->alertsModel.alerts.set({});
    EXPECT_FALSE(banners.list()->isVisible());
    EXPECT_FALSE(banners.showsMore());
    // The list scrolls within its height limit.
    EXPECT_LE(banners.list()->scrollArea()->height(), AlertListPopover::maximumListHeight);
}

TEST_F(AlertBannersTest, ManyAlertsScrollWithinTheListsHeight) {
    // Each title differs, as alerts of one title would join into a single entry and leave nothing
    // to scroll.
    for (int i = 0; i < 6; ++i)
        post(Severity::warning, ("Alert " + std::to_string(i)).c_str(),
             "A long detail that wraps onto several lines in the list because it says a great deal.");
    banners.setShowsMore(true);
    // Six long entries need more than the limit, so the height is exactly the maximum.
    EXPECT_EQ(banners.list()->scrollArea()->height(), AlertListPopover::maximumListHeight);
    EXPECT_EQ(banners.list()->scrollArea()->width(), AlertListPopover::listWidth);
}

TEST_F(AlertBannersTest, WordsFromADeviceThatLookLikeMarkupAreShownAsTheyStand) {
    const std::string title = "<b>Camera 2</b> lost", detail = "<font color=red>Cable</font> out";
    post(Severity::warning, title.c_str(), detail.c_str());
    post(Severity::info, "<i>Y</i>");
    ASSERT_FALSE(banners.isHidden());
    // The tool tip is compared as a reader would see it: the tags have to appear as characters and
    // not act as formatting.
    EXPECT_EQ(test::shownToolTip(banners.textColumn()->toolTip()), q(title + ". " + detail));
    EXPECT_EQ(test::shownToolTip(banners.titleLabel()->toolTip()), q(title));
    EXPECT_EQ(test::shownToolTip(banners.detailLabel()->toolTip()), q(detail));
    // Left to itself a QLabel guesses the format from the text and would render these tags.
    EXPECT_EQ(banners.titleLabel()->textFormat(), Qt::PlainText);

    banners.setShowsMore(true);
    AlertListPopover* list = banners.list();
    ASSERT_EQ(list->entries().size(), 2u);
    int labels = 0;
    for (const auto& entry : list->entries())
        for (const QLabel* label : entry.texts->findChildren<QLabel*>()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
            ++labels;
        }
    // Title and detail of the warning plus the title of the info alert, which has no detail. The
    // count also proves that the loop above found labels to check.
    EXPECT_EQ(labels, 3);
}

TEST(AlertBannersMotionTest, WithoutReduceMotionTheBannerFadesInAndOut) {
    // Not the fixture, which turns reduced motion on: here the fades must run.
    test::ScopedAccessibility accessibility{{.reduceMotion = false}};
    test::FakeAppState model;
    AlertBanners banners{model->alertsModel, *model, model->delayEditsModel, alertWording(*model)};
    model->alertsModel.post(Severity::warning, "X", "");
    EXPECT_FALSE(banners.isHidden());
    // The fade runs through a graphics effect, present only while it lasts; the widget itself is
    // already shown.
    EXPECT_NE(banners.graphicsEffect(), nullptr);
    model->alertsModel.alerts.set({});
    // The alert is gone from the banner at once, although the widget stays visible until the fade
    // ends.
    EXPECT_FALSE(banners.shownAlert());
    // It hides once the fade has run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return banners.isHidden(); }, 5000));
    EXPECT_EQ(banners.graphicsEffect(), nullptr);
}

TEST(AlertBannersMotionTest, ABannerBuiltOverAnAlertShowsItAtOnce) {
    test::ScopedAccessibility accessibility{{.reduceMotion = false}};
    test::FakeAppState model;
    // Posted before the banner exists, so the banner meets the alert during its construction and
    // not as a change.
    model->alertsModel.post(Severity::info, "Delay ready", "Delay is on Program.");
    AlertBanners banners{model->alertsModel, *model, model->delayEditsModel, alertWording(*model)};
    ASSERT_TRUE(banners.shownAlert());
    EXPECT_FALSE(banners.isHidden());
    EXPECT_EQ(banners.graphicsEffect(), nullptr) << "no fade from nothing: a deck opened over an alert shows it";
    // A later change still fades.
    model->alertsModel.post(Severity::warning, "X", "");
    // A warning replaces the info alert in a banner already shown, and that change does animate.
    EXPECT_NE(banners.graphicsEffect(), nullptr);
}

}  // namespace
}  // namespace velmorant
