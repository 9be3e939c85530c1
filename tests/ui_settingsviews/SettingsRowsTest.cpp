// The settings form's rows: number fields in the user's locale that commit on Return or focus
// out and leave bounds to their page, the footer that wraps, and rows shown and hidden by their
// field.
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QFocusEvent>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QVBoxLayout>

#include "ViewTestSupport.h"
#include "app/WindowRegistry.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/SettingsRows.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {
namespace {

/// A row bound to a value of the test's, counting what its setter received.
struct BoundNumber {
    double value = 0;
    // Values exactly as the row passed them, before any clamp. Its size tells how often the row
    // committed.
    std::vector<double> received;
    /// A page's clamp, when it has one.
    std::optional<std::pair<double, double>> clamp;

    // Both closures capture this, so the object must stay where it is and outlive the row. The
    // tests declare it before the row.
    std::function<double()> get() {
        return [this] { return value; };
    }
    // Records first and clamps afterwards, so a test can tell what the row sent from what the page
    // kept.
    std::function<void(double)> set() {
        return [this](double v) {
            received.push_back(v);
            // NaN needs its own branch: its comparisons are all false, so std::clamp would hand it
            // back unchanged. With bounds 0 and 600, NaN becomes 0 and infinity 600.
            if (clamp) v = std::isnan(v) ? clamp->first : std::clamp(v, clamp->first, clamp->second);
            value = v;
        };
    }
};

// Clears and types through the field's editing functions, as a user would, and leaves the text
// uncommitted. An empty text just empties the field.
void type(QLineEdit* field, const QString& text) {
    field->selectAll();
    field->del();
    QTest::keyClicks(field, text);
}

void commitByReturn(QLineEdit* field) { QTest::keyClick(field, Qt::Key_Return); }

// The event is sent straight to the field, so no shown window or real keyboard focus is needed.
// sendEvent returns after handling it, which lets the event live on the stack.
void commitByFocusOut(QLineEdit* field) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field, &out);
}

TEST(SettingsRowsTest, NumberRowShowsAndReadsTheLocalesSeparators) {
    BoundNumber bound{1800};
    NumberRow row("Delay", bound.get(), bound.set(), "s", 80);
    // The locale is set explicitly, so the separators do not depend on the machine running the
    // test.
    row.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(row.field()->text(), "1,800");
    row.setLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(row.field()->text(), "1.800") << "the field follows a change of locale";

    // In German the comma is the decimal sign, so this is two and a half. The setter gets 2.5 and
    // the field shows it with a comma again.
    type(row.field(), "2,5");
    commitByReturn(row.field());
    ASSERT_EQ(bound.received, std::vector<double>{2.5});
    EXPECT_EQ(row.field()->text(), "2,5");
    EXPECT_EQ(row.field()->accessibleName(), "Delay");
    EXPECT_EQ(row.field()->width(), 80);
    EXPECT_EQ(row.unit()->text(), "s");
}

TEST(SettingsRowsTest, TextThatHoldsNoNumberLeavesTheValueAndShowsItAgain) {
    // Near misses as well as plain nonsense: an empty field, a doubled sign, group separators in
    // the wrong places, a unit typed after the number and a second decimal point.
    for (const char* text : {"abc", "", "--5", "1,8,00", "5 s", "1.2.3"}) {
        SCOPED_TRACE(text);
        BoundNumber bound{1800};
        NumberRow row("Length", bound.get(), bound.set(), "", 70);
        row.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        type(row.field(), text);
        commitByReturn(row.field());
        // The setter must not be called at all. Calling it with the old value would leave the same
        // text in the field but still count as a write.
        EXPECT_TRUE(bound.received.empty());
        EXPECT_EQ(row.field()->text(), "1,800");
    }
}

TEST(SettingsRowsTest, ANumberGoesToTheSetterAsTypedAndThePageClampShows) {
    // Holds both ends of a commit: the number the setter receives and the text the field shows
    // once the page's clamp has worked.
    struct Case {
        const char* text;
        double received;
        QString shown;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The row passes on even values it could not sensibly show. 99999 reaches the setter as it is,
    // the clamp keeps 600 and the field then reads 600. 1e400 is too large for a double and
    // arrives as infinity.
    const std::vector<Case> cases{
        {"-5", -5, "0"}, {"12.75", 12.75, "12.75"}, {"99999", 99999, "600"}, {"inf", inf, "600"},
        {"1e400", inf, "600"}, {"-inf", -inf, "0"}, {"nan", std::nan(""), "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at 30, with nothing received and a clamp of 0 to 600. 30 is none of the expected
        // texts, so a row that ignored the input would fail.
        BoundNumber bound{30, {}, std::pair{0.0, 600.0}};
        NumberRow row("Delay", bound.get(), bound.set(), "s", 80);
        row.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        type(row.field(), c.text);
        commitByReturn(row.field());
        ASSERT_EQ(bound.received.size(), 1u);
        // NaN is not equal to itself, so EXPECT_EQ would fail even on the right value.
        if (std::isnan(c.received))
            EXPECT_TRUE(std::isnan(bound.received[0]));
        else
            EXPECT_EQ(bound.received[0], c.received);
        EXPECT_EQ(row.field()->text(), c.shown);
    }
    // Without a clamp the negative number is what the page gets and shows.
    BoundNumber free{30};
    NumberRow row("Offset", free.get(), free.set(), "s", 80);
    row.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    type(row.field(), "-5");
    commitByReturn(row.field());
    EXPECT_EQ(free.value, -5);
    EXPECT_EQ(row.field()->text(), "-5");
}

TEST(SettingsRowsTest, LosingFocusCommitsLikeReturn) {
    BoundNumber bound{10};
    NumberRow row("Margin", bound.get(), bound.set(), "s", 70);
    row.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    type(row.field(), "15");
    commitByFocusOut(row.field());
    EXPECT_EQ(bound.received, std::vector<double>{15});

    // The second half repeats the refusal through focus out: the count stays at 1 and the field
    // goes back to the 15 committed before.
    type(row.field(), "abc");
    commitByFocusOut(row.field());
    EXPECT_EQ(bound.received.size(), 1u);
    EXPECT_EQ(row.field()->text(), "15");
}

TEST(SettingsRowsTest, WholeNumberRowNeverTakesAFraction) {
    struct Case {
        const char* text;
        // No value means that the setter must not be called.
        std::optional<int64_t> received;
    };
    // 2.5 is refused, not cut down to 2, while a group separator in the right place is accepted:
    // 1,234 gives 1234.
    for (const Case& c : std::vector<Case>{{"2.5", std::nullopt}, {"42", 42}, {"-3", -3}, {"1,234", 1234}, {"x", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        int64_t value = 7;
        std::vector<int64_t> received;
        IntNumberRow row("Segments", [&] { return value; },
                         [&](int64_t v) {
                             received.push_back(v);
                             value = v;
                         },
                         "", 70);
        row.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        type(row.field(), c.text);
        commitByReturn(row.field());
        if (c.received) {
            EXPECT_EQ(received, std::vector<int64_t>{*c.received});
        } else {
            EXPECT_TRUE(received.empty());
            // After a refusal the field shows the getter's value again, here the initial 7.
            EXPECT_EQ(row.field()->text(), "7");
        }
    }
}

TEST(SettingsRowsTest, FooterWrapsInANarrowFormAndKeepsAllItsText) {
    const QString text = "When off, the status bar shows only Recording, Disk, Audio and what needs attention. "
                         "Used when Program switches between Delay, Input, Vazaro and Media.";
    FooterText footer(text);
    // The height comparisons below mean something only if the label's height depends on its width.
    ASSERT_TRUE(footer.hasHeightForWidth());
    EXPECT_GT(footer.heightForWidth(200), footer.heightForWidth(2000));
    // At 200 pixels the text must take at least three lines, so a footer that wrapped just once
    // would not pass.
    EXPECT_GE(footer.heightForWidth(200), 3 * footer.fontMetrics().lineSpacing());
    footer.resize(200, footer.heightForWidth(200));
    // The text must still be whole at the narrow size, neither shortened nor given inserted line
    // breaks.
    EXPECT_EQ(footer.text(), text);
}

TEST(SettingsRowsTest, AFootersGreyFollowsTheAppearanceItsWindowTakesAfterItIsBuilt) {
    // A settings page is built before its window is dressed in the appearance: a footer made
    // under the light palette must not keep the light grey, near invisible on the dark window.
    QWidget window;
    window.setPalette(*WindowRegistry::palette(AppearanceMode::light));
    // The layout and the footer belong to the window through Qt's parent tree, so neither is
    // deleted here.
    auto* layout = new QVBoxLayout(&window);
    auto* footer = new FooterText("Program.mov holds Program as it aired.");
    layout->addWidget(footer);
    // Dark comes first because the footer was built under light. Going back to light then shows
    // that the colour follows in both directions and does not stick after one change.
    for (const AppearanceMode mode : {AppearanceMode::dark, AppearanceMode::light}) {
        window.setPalette(*WindowRegistry::palette(mode));
        const ColorScheme scheme = mode == AppearanceMode::dark ? ColorScheme::dark : ColorScheme::light;
        EXPECT_EQ(footer->palette().color(QPalette::WindowText), Theme::secondary(scheme));
    }
}

TEST(SettingsRowsTest, ARowIsHiddenAndShownByItsFieldWithItsLabel) {
    // A labelled row's field sits in a container of its own, which the form knows, not the field.
    std::vector<QString> warnings;
    // Qt's message handler is a plain function pointer, so the lambda cannot capture the list and
    // reaches it through this static pointer.
    static std::vector<QString>* seen = nullptr;
    seen = &warnings;
    // The earlier handler is kept so that it can be put back before the list goes out of scope.
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type == QtWarningMsg && message.contains("QFormLayout")) seen->push_back(message);
        });

    SettingsGroup group{QString()};
    auto* field = new QLineEdit(&group);
    group.addRow("Port", field);
    auto* whole = new QLabel("note", &group);
    group.addRow(whole);
    // A child of the group that was never added as a row, for the case of a widget the form does
    // not know.
    auto* stray = new QLabel("elsewhere", &group);
    // The group must be shown, because isVisible() is false for children of a hidden parent and
    // the checks after showing the row again would fail.
    group.show();
    QLabel* label = nullptr;
    // The row's label is created by the group, so it is found through its buddy, the field it
    // stands for. The other two labels are not tied to the field.
    for (QLabel* each : group.findChildren<QLabel*>())
        if (each->buddy() == field) label = each;
    ASSERT_NE(label, nullptr);

    group.setRowVisible(field, false);
    group.setRowVisible(whole, false);
    group.setRowVisible(stray, false);
    EXPECT_TRUE(field->isHidden());
    // isVisible() is also false when a parent is hidden, so this holds whether the label itself or
    // a container around it was hidden.
    EXPECT_FALSE(label->isVisible());
    EXPECT_TRUE(whole->isHidden());
    EXPECT_FALSE(stray->isHidden()) << "a widget of no row is left alone";
    group.setRowVisible(field, true);
    EXPECT_TRUE(field->isVisible());
    EXPECT_TRUE(label->isVisible());

    qInstallMessageHandler(previous);
    // Covers all four visibility calls, the one for the stray widget included: the form layout
    // must not be asked about a widget it does not hold.
    EXPECT_TRUE(warnings.empty()) << (warnings.empty() ? "" : warnings.front().toStdString());
}

}  // namespace
}  // namespace velmorant
