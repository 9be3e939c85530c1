#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <chrono>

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

const Date now = Date{} + 1'000'000s;

TallyBadge::ViewState derived(TallyBadge badge, AccessibilitySettings::Values accessibility = {}) {
    return TallyBadge::derive(badge, now, accessibility, ColorScheme::dark);
}

TEST(TallyBadge, WaitingAndNoOutputAreAlwaysPlainLabels) {
    for (Kind kind : {Kind::waiting, Kind::noOutput}) {
        const auto state = derived({"Building", kind, false, {}, {}, now - 75s});
        EXPECT_FALSE(state.capsule);
        EXPECT_FALSE(state.timerRuns);
        EXPECT_EQ(state.text, "Building");
        EXPECT_EQ(state.height, 0);
    }
    for (Kind kind : {Kind::onAir, Kind::hold, Kind::safetyHold, Kind::emergency})
        EXPECT_TRUE(derived({"T", kind}).capsule) << int(kind);
}

TEST(TallyBadge, HoldTimerCountsWholeSecondsSinceTheHoldAndSpeaksThem) {
    const auto state = derived({"Hold", Kind::hold, false, {}, {}, now - 75s - 400ms});
    EXPECT_EQ(state.text, "Hold \u00B7 1:15");
    EXPECT_EQ(state.accessibleValue, "Held for 1 minute, 15 seconds");
    EXPECT_EQ(state.accessibleName, "Hold");
    EXPECT_TRUE(state.timerRuns);
    EXPECT_EQ(derived({"Hold", Kind::hold, false, {}, std::string("Program held"), now - 75s}).accessibleName,
              "Program held");
    // A start in the future counts as 0; no start: the title alone.
    EXPECT_EQ(derived({"Hold", Kind::hold, false, {}, {}, now + 30s}).text, "Hold \u00B7 0:00");
    EXPECT_EQ(derived({"Hold", Kind::hold}).text, "Hold");
    // Only a hold runs a timer.
    EXPECT_FALSE(derived({"Hold", Kind::safetyHold, false, {}, {}, now - 75s}).timerRuns);
}

TEST(TallyBadge, LooksHelpAndPulse) {
    const auto onAir = derived({"On Air", Kind::onAir});
    EXPECT_EQ(onAir.fill, QColor(192, 0, 19));
    EXPECT_EQ(onAir.foreground, QColor(Qt::white));
    EXPECT_TRUE(onAir.pulses);
    EXPECT_EQ(onAir.toolTip, "On Air: viewers are receiving Program.");
    EXPECT_EQ(onAir.height, 22);
    EXPECT_EQ(derived({"On Air", Kind::onAir, true}).height, 18);
    EXPECT_FALSE(derived({"On Air", Kind::onAir}, {.reduceMotion = true}).pulses);
    const auto hold = derived({"Hold", Kind::hold, false, std::string("Custom help")});
    EXPECT_EQ(hold.fill, Theme::caution());
    EXPECT_EQ(hold.foreground, QColor(Qt::black));
    EXPECT_EQ(hold.toolTip, "Custom help");
    EXPECT_FALSE(hold.pulses);
    EXPECT_TRUE(derived({"Emergency", Kind::emergency}).ring);
    // The plain label's foreground: secondary, or primary with increased contrast.
    EXPECT_EQ(derived({"Off Air", Kind::noOutput}).foreground, Theme::secondary(ColorScheme::dark));
    EXPECT_EQ(derived({"Off Air", Kind::noOutput}, {.increaseContrast = true}).foreground, Theme::primary(ColorScheme::dark));
}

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

TEST(StatusDot, OffIsTheSecondaryColourAtFortyPercent) {
    const QColor secondary(100, 100, 100, 200);
    EXPECT_EQ(StatusDot::drawnColor({Qt::green, true}, secondary), QColor(Qt::green));
    const QColor off = StatusDot::drawnColor({Qt::green, false}, secondary);
    EXPECT_EQ(off.rgb() & 0xFFFFFF, secondary.rgb() & 0xFFFFFF);
    EXPECT_NEAR(off.alphaF(), secondary.alphaF() * 0.4, 0.01);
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

TEST(PresetGrid, RowsFillersAndSelection) {
    using Rows = std::vector<std::vector<double>>;
    EXPECT_EQ(PresetGrid::rows({1, 2, 3, 4, 5}, 3), (Rows{{1, 2, 3}, {4, 5}}));
    EXPECT_EQ(PresetGrid::rows({1, 2, 3}, 0), (Rows{{1}, {2}, {3}}));
    EXPECT_EQ(PresetGrid::rows({1, 2, 3}, 1), (Rows{{1}, {2}, {3}}));
    EXPECT_EQ(PresetGrid::rows({}, 3), Rows{});
    EXPECT_EQ(PresetGrid::fillers(2, 3), 1);
    EXPECT_EQ(PresetGrid::fillers(1, 0), 0);
    EXPECT_EQ(PresetGrid::fillers(1, -2), 0);
    EXPECT_TRUE(PresetGrid::isSelected(0.0005, 0));
    EXPECT_FALSE(PresetGrid::isSelected(0.001, 0));
    EXPECT_TRUE(PresetGrid::isSelected(10, 10.0005));
    EXPECT_FALSE(PresetGrid::isSelected(std::nan(""), 10));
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
