#include <gtest/gtest.h>

#include <QAccessible>
#include <QPushButton>
#include <QImage>
#include <QTest>
#include <QVariantAnimation>

#include <chrono>

#include "TallyBadgeTime.h"
#include "ViewTestSupport.h"
#include "ui/kit/FolderPicker.h"
#include "ui/kit/PresetGrid.h"
#include "ui/kit/PulseAnimation.h"
#include "ui/kit/SafetyBadge.h"
#include "ui/kit/StatusDot.h"
#include "ui/kit/TallyBadge.h"
#include "ui/kit/model/Theme.h"

#include <QFileDialog>

namespace velmorant {
namespace {

using namespace std::chrono_literals;
using Kind = TallyBadge::Kind;

using test::now;

TEST(TallyBadgeView, DrawsTheOnAirCapsuleAndTheEmergencyRing) {
    test::ScopedAccessibility accessibility({.reduceMotion = true});
    TallyBadgeView badge;
    badge.setClock([] { return now; });
    badge.setBadge({"On Air", Kind::onAir});
    QImage picture = test::grabbed(badge);
    EXPECT_EQ(picture.height(), 22);
    EXPECT_TRUE(test::near(picture.pixelColor(picture.width() / 2, 1), QColor(192, 0, 19)))
        << picture.pixelColor(picture.width() / 2, 1).name().toStdString();

    badge.setBadge({"Emergency", Kind::emergency, true});
    picture = test::grabbed(badge);
    EXPECT_EQ(picture.height(), 18);
    const int x = picture.width() / 2;
    EXPECT_TRUE(test::near(picture.pixelColor(x, 0), QColor(192, 0, 19)));
    EXPECT_TRUE(test::near(picture.pixelColor(x, 2), QColor(Qt::white), 40))
        << picture.pixelColor(x, 2).name().toStdString();
    EXPECT_TRUE(test::near(picture.pixelColor(x, 17), QColor(192, 0, 19)));
    EXPECT_EQ(badge.accessibleName(), "Emergency");
}

TEST(TallyBadgeView, TheHoldTimerTicksOnWholeSecondsFromTheHoldsStart) {
    Date clock = now;
    TallyBadgeView badge;
    badge.setClock([&] { return clock; });
    badge.setBadge({"Hold", Kind::hold, false, {}, {}, now - 5s - 300ms});
    EXPECT_EQ(badge.viewState().text, "Hold \u00B7 0:05");
    EXPECT_EQ(badge.nextTickMilliseconds(), 700);
    clock += 2s;
    badge.refresh();
    EXPECT_EQ(badge.viewState().text, "Hold \u00B7 0:07");
    // Any other kind stops the timer.
    badge.setBadge({"On Air", Kind::onAir});
    EXPECT_FALSE(badge.nextTickMilliseconds());
}

// The badge repaints with every Program picture under it and at each step of its pulse: it is
// drawn once for what it shows and blitted after, and drawn again when the hold timer moves on.
TEST(TallyBadgeView, DrawsItselfOnceForWhatItShows) {
    Date clock = now;
    TallyBadgeView badge;
    badge.setClock([&] { return clock; });
    badge.setBadge({"Hold", Kind::hold, false, {}, {}, now - 5s});
    const QImage first = test::grabbed(badge);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(test::grabbed(badge) == first);
    EXPECT_EQ(badge.layerDraws(), 1);
    clock += 1s;
    badge.refresh();
    EXPECT_FALSE(test::grabbed(badge) == first);
    EXPECT_EQ(badge.layerDraws(), 2);
}

TEST(TallyBadgeView, IsOneAccessibleElementWithTheHoldTimeAsItsValue) {
    TallyBadgeView badge;
    badge.setClock([] { return now; });
    badge.setBadge({"Hold", Kind::hold, false, {}, std::string("Program held"), now - 75s});
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&badge);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->text(QAccessible::Name), "Program held") << "the timer is not spoken as the label";
    EXPECT_EQ(read->text(QAccessible::Value), "Held for 1 minute, 15 seconds");
    EXPECT_EQ(read->text(QAccessible::Description), QString(tallyDefaultHelp(Kind::hold)));
    EXPECT_EQ(read->childCount(), 0);

    badge.setBadge({"Building", Kind::waiting, false, std::string("Still building"), {}, now - 75s});
    read = QAccessible::queryAccessibleInterface(&badge);
    EXPECT_EQ(read->role(), QAccessible::StaticText) << "the plain label is static text";
    EXPECT_EQ(read->text(QAccessible::Name), "Building");
    EXPECT_EQ(read->text(QAccessible::Value), "") << "no timer outside a hold";
    EXPECT_EQ(read->text(QAccessible::Description), "Still building");
}

TEST(StatusMarkView, DotsAndSymbolsAreHiddenFromAccessibility) {
    StatusMarkView dot;
    dot.setDot({Theme::program(), true, false});
    StatusMarkView symbol;
    symbol.setSymbol({"checkmark.circle.fill", Theme::program(), false});
    for (StatusMarkView* mark : {&dot, &symbol}) {
        // Shown, so only the mark's own choice can make it invisible.
        mark->show();
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(mark);
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(read->state().invisible);
    }
}

TEST(PulseAnimation, TheWidgetPaintsTheEasedAlphaItselfWithoutAnEffect) {
    test::ScopedAccessibility accessibility;
    StatusMarkView dot;
    dot.setDot({Qt::red, true, true});
    dot.resize(10, 10);
    ASSERT_TRUE(dot.isPulsing());
    EXPECT_EQ(dot.graphicsEffect(), nullptr);
    auto* pulse = dot.findChild<QVariantAnimation*>();
    ASSERT_NE(pulse, nullptr);
    const auto alpha = [&] {
        QImage image(dot.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        dot.render(&image, {}, {}, QWidget::DrawChildren);  // the dot alone, without the window's background
        return qAlpha(image.pixel(5, 5)) / 255.0;
    };
    const auto alphaAt = [&](int milliseconds) {
        pulse->setCurrentTime(milliseconds);
        return alpha();
    };
    const double full = alphaAt(0);
    ASSERT_GT(full, 0.9);
    // Full, dim at the middle of the cycle (0.35), and half-way between at a quarter.
    struct Case {
        int milliseconds;
        double opacity;
    };
    for (const Case& c : {Case{600, 0.35}, Case{300, 0.675}, Case{1200, 1.0}})
        EXPECT_NEAR(alphaAt(c.milliseconds) / full, c.opacity, 0.03) << c.milliseconds;

    // Stopped, it paints at full opacity again, still without an effect.
    alphaAt(600);
    dot.setDot({Qt::red, true, false});
    EXPECT_FALSE(dot.isPulsing());
    EXPECT_NEAR(alpha() / full, 1.0, 0.01);
    EXPECT_EQ(dot.graphicsEffect(), nullptr);
}

TEST(ReduceMotion, StopsEveryPulse) {
    test::ScopedAccessibility accessibility;
    TallyBadgeView badge;
    badge.setBadge({"On Air", Kind::onAir});
    StatusMarkView dot;
    dot.setDot({Qt::red, true, true});
    EXPECT_TRUE(badge.isPulsing());
    EXPECT_TRUE(dot.isPulsing());
    accessibility.set({.reduceMotion = true});
    EXPECT_FALSE(badge.isPulsing());
    EXPECT_FALSE(dot.isPulsing());
    EXPECT_EQ(PulseAnimation::runningCount(), 0);
    // A dot that is off never pulses.
    accessibility.set({});
    dot.setDot({Qt::red, false, true});
    EXPECT_FALSE(dot.isPulsing());
}

TEST(SafetyBadge, TitlesInksAndSpokenLabel) {
    const auto off = SafetyBadge::derive(SafetyLevel::off);
    EXPECT_EQ(off.title, "Off");
    EXPECT_FALSE(off.role);
    EXPECT_EQ(off.accessibleName, "Safety: Off");
    EXPECT_EQ(SafetyBadge::derive(SafetyLevel::safe).role, Theme::Role::program);
    EXPECT_EQ(SafetyBadge::derive(SafetyLevel::warning).title, "Delay Low");
    EXPECT_EQ(SafetyBadge::derive(SafetyLevel::critical).title, "Do Not Go Live");
    EXPECT_EQ(SafetyBadge::derive(SafetyLevel::critical).role, Theme::Role::onAir);

    SafetyBadgeView view;
    view.setLevel(SafetyLevel::off);
    EXPECT_EQ(view.accessibleName(), "Safety: Off");
    EXPECT_EQ(view.ink(), Theme::secondary(colorSchemeOf(&view)));
}

TEST(PresetGridView, ShowsTheSelectedCellAndCallsOnSelect) {
    std::vector<double> chosen;
    PresetGridView view;
    view.setGrid(
        {{5, 10, 15, 30, 60}, 15, 3, Theme::program(), [](double v) { return std::to_string(int(v)) + " s"; }});
    auto selecting = view.connectSelect([&](double v) { chosen.push_back(v); });
    ASSERT_EQ(view.cells().size(), 5u);
    EXPECT_EQ(view.fillerCount(), 1);
    EXPECT_EQ(view.cells()[3]->text(), "30 s");
    EXPECT_TRUE(view.cells()[2]->isChecked());
    EXPECT_FALSE(view.cells()[1]->isChecked());
    view.resize(300, 80);
    view.show();
    QTest::mouseClick(view.cells()[4], Qt::LeftButton);
    EXPECT_EQ(chosen, std::vector<double>{60});
}

TEST(FolderPicker, CancelGivesNothingAndAcceptTheFolder) {
    const auto folder = std::filesystem::temp_directory_path();
    EXPECT_FALSE(FolderPicker::chooseDirectory(folder, nullptr, [](QFileDialog&) { return int(QDialog::Rejected); }));
    QString accept;
    auto chosen = FolderPicker::chooseDirectory(folder, nullptr, [&](QFileDialog& dialog) {
        accept = dialog.labelText(QFileDialog::Accept);
        EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
        EXPECT_TRUE(dialog.testOption(QFileDialog::ShowDirsOnly));
        dialog.selectFile(QString::fromStdString(folder.string()));
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(accept, "Choose");
    ASSERT_TRUE(chosen);
}

}  // namespace
}  // namespace velmorant
