// The take column over a test model: the Back button's tint and label while Program bypasses the
// delay, the seconds off the delay counted on the monotonic clock (a wall-clock step never moves
// them), the 1 Hz count running only while it counts, and the variants dropped as the column
// gets shorter.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <QApplication>
#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>

#include "ViewTestSupport.h"
#include "control/RecordingActions.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/Theme.h"
#include "ui/stage/TakeColumn.h"
#include "ui/switching/TransitionControls.h"

namespace velmorant {
namespace {

using namespace std::chrono_literals;

struct BypassingModel {
    test::FakeAppState model;
    Date wall = Date{} + std::chrono::hours(24 * 365 * 50);
    TakeColumn::MonotonicClock::time_point mono = TakeColumn::MonotonicClock::time_point{} + 1000s;

    /// The delay on air and Vazaro on Program: viewers see Program without the delay.
    void bypass() {
        model->settings().programDelayEnabled.set(true);
        ProgramDelayStatus delay;
        delay.state = ProgramDelayState::onAir();
        model->programDelay.set(delay);
        ProgramStatus program = model->program();
        program.source = ProgramSource::replay;
        model->program.set(program);
    }
    void clocks(TakeColumn& column) {
        column.setClocks([this] { return wall; }, [this] { return mono; });
    }
};

TEST(TakeColumn, TheBackTitleShrinksToFitTheColumnBeforeItIsCut) {
    // "To Delay" in the prominent look: whole at the column's 96 points once its font is a
    // little smaller, never below 0.8 of the body size; in a narrower column it is cut at its
    // end while its spoken label stays whole.
    const QFont body = Fonts::text(13, QFont::DemiBold);
    struct Case {
        int width;
        bool whole;
    };
    for (const Case c : {Case{96, true}, Case{60, false}}) {
        BypassingModel m;
        TakeColumn column(*m.model, std::nullopt);
        column.resize(c.width, 360);
        m.bypass();
        column.show();
        QApplication::processEvents();
        QPushButton* back = column.backButton();
        const QFont font = back->font();
        EXPECT_GE(font.pointSizeF(), body.pointSizeF() * 0.8 - 0.01) << c.width;
        EXPECT_LE(font.pointSizeF(), body.pointSizeF()) << c.width;
        EXPECT_EQ(back->text() == "To Delay", c.whole) << c.width << " " << back->text().toStdString();
        if (!c.whole) EXPECT_TRUE(back->text().endsWith(QChar(0x2026))) << back->text().toStdString();
        EXPECT_EQ(back->accessibleName(), "Back to Delay");
        QStyleOptionButton option;
        option.initFrom(back);
        const int room = back->style()->subElementRect(QStyle::SE_PushButtonContents, &option, back).width() -
                         back->iconSize().width() - 4;
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(back->text()), room) << c.width;
    }
}

TEST(TakeColumn, TheBackButtonTurnsProminentInTheProgramColourWhileBypassing) {
    BypassingModel m;
    TakeColumn column(*m.model, std::nullopt);
    column.resize(96, 360);
    EXPECT_TRUE(column.backButton()->isHidden()) << "delay disabled, Program on its normal source";

    m.bypass();
    EXPECT_FALSE(column.backButton()->isHidden());
    EXPECT_EQ(column.backButton()->text(), "To Delay");
    EXPECT_EQ(column.backButton()->accessibleName(), "Back to Delay");
    EXPECT_TRUE(column.shown().prominent);
    column.show();
    QApplication::processEvents();
    const QImage shot = column.grab().toImage();
    const QRect back = column.backButton()->geometry();
    const QColor fill = shot.pixelColor(back.left() + 4, back.center().y());
    EXPECT_TRUE(test::near(fill, Theme::program(), 12)) << fill.name().toStdString();
    // The label is drawn in black: dark pixels in the middle of the button.
    bool black = false;
    for (int x = back.left() + 8; x < back.right() - 8; ++x)
        for (int y = back.top() + 4; y < back.bottom() - 4; ++y) black |= shot.pixelColor(x, y).lightness() < 40;
    EXPECT_TRUE(black);

    // Back on the delay: the ordinary look again.
    ProgramStatus program = m.model->program();
    program.source = ProgramSource::editedDelay;
    m.model->program.set(program);
    EXPECT_FALSE(column.shown().prominent);
    EXPECT_EQ(column.backButton()->text(), "Back");
    EXPECT_TRUE(column.backButton()->styleSheet().isEmpty());
}

TEST(TakeColumn, CountsSecondsOffTheDelayOnTheMonotonicClock) {
    BypassingModel m;
    TakeColumn column(*m.model, std::nullopt);
    m.clocks(column);
    m.bypass();
    EXPECT_EQ(column.bypassValue(), "") << "the start is not known yet";
    EXPECT_FALSE(column.bypassTimer()->isActive());

    column.setBypassSince(m.wall - 400ms);
    EXPECT_EQ(column.backButton()->accessibleDescription(), "Program off the delay for 0 seconds");
    EXPECT_TRUE(column.bypassTimer()->isActive());
    EXPECT_EQ(column.bypassTimer()->interval(), 1000);

    struct Step {
        std::chrono::milliseconds monotonic, wall;
        const char* value;
    } steps[] = {
        {700ms, 700ms, "Program off the delay for 1 seconds"},
        {1000ms, 1000ms, "Program off the delay for 2 seconds"},
        // The wall clock is set back an hour, then forward a day: the count goes on as before.
        {0ms, -3600s, "Program off the delay for 2 seconds"},
        {1000ms, 24h, "Program off the delay for 3 seconds"},
    };
    for (const Step& s : steps) {
        m.mono += s.monotonic;
        m.wall += s.wall;
        column.refresh();  // what the 1 Hz timer does
        EXPECT_EQ(column.backButton()->accessibleDescription(), s.value);
    }

    // The same start handed down again (the stage re-sends it) does not restart the count.
    column.setBypassSince(column.bypassSince());
    EXPECT_EQ(column.bypassValue(), "Program off the delay for 3 seconds");

    // A start in the future counts from 0.
    column.setBypassSince(std::nullopt);
    EXPECT_FALSE(column.bypassTimer()->isActive());
    EXPECT_EQ(column.backButton()->accessibleDescription(), "");
    column.setBypassSince(m.wall + 10s);
    EXPECT_EQ(column.bypassValue(), "Program off the delay for 0 seconds");

    ProgramStatus program = m.model->program();
    program.source = ProgramSource::editedDelay;
    m.model->program.set(program);
    EXPECT_EQ(column.backButton()->accessibleDescription(), "");
    EXPECT_FALSE(column.bypassTimer()->isActive());
}

TEST(TakeColumn, DropsTheTBarFirstThenTheLengthControl) {
    BypassingModel m;
    m.bypass();
    TakeColumn column(*m.model, std::nullopt);
    column.show();
    const int back = column.backButton()->sizeHint().height() + 6 + 8;
    struct Case {
        int height, variant;
        bool tbar, length;
    } cases[] = {
        {8 + column.transitionsHeight(true, true) + back, 0, true, true},
        {8 + column.transitionsHeight(true, true) + back - 1, 1, false, true},
        {8 + column.transitionsHeight(false, true) + back, 1, false, true},
        {8 + column.transitionsHeight(false, true) + back - 1, 2, false, false},
        {40, 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        column.resize(96, c.height);
        EXPECT_EQ(column.variant(), c.variant);
        EXPECT_EQ(column.transitions()->showsTBar(), c.tbar);
        EXPECT_EQ(column.transitions()->showsLength(), c.length);
    }
    EXPECT_EQ(column.accessibleName(), "Transitions");
}

TEST(TakeColumn, BuildsEachFormOfItsControlsThroughItsMakerAndActsThroughItsActions) {
    // Measured forms are made without a parent and go at once; the shown form is a child of
    // the column and is the one made last.
    BypassingModel m;
    std::vector<std::string> calls;
    test::RecordingActions actions(calls);
    struct Made {
        bool tbar, length;
        bool parented;
    };
    std::vector<Made> made;
    TransitionControls* last = nullptr;
    const TakeColumnSources model = TakeColumnSources::of(*m.model);
    const TakeColumnSources sources{actions,       model.status,  model.engine,   model.program,
                                    model.recording, model.sections, model.players, model.media,
                                    model.replay,  model.settings, model.clocks,
                                    [&](bool tbar, bool length, QWidget* parent) {
                                        made.push_back({tbar, length, parent != nullptr});
                                        last = new TransitionControls(*m.model, tbar, length, parent);
                                        return last;
                                    }};
    TakeColumn column(sources, std::nullopt);
    column.resize(96, 40);
    column.show();
    QApplication::processEvents();
    ASSERT_NE(column.transitions(), nullptr);
    EXPECT_EQ(column.transitions(), last);
    EXPECT_EQ(column.transitions()->parentWidget(), &column);
    EXPECT_FALSE(column.transitions()->showsTBar());
    EXPECT_FALSE(column.transitions()->showsLength());
    ASSERT_FALSE(made.empty());
    EXPECT_TRUE(made.back().parented);
    // Each form is measured once, however often the column is laid out.
    const auto measured = [&](bool tbar, bool length) {
        return std::count_if(made.begin(), made.end(),
                             [&](const Made& x) { return !x.parented && x.tbar == tbar && x.length == length; });
    };
    column.resize(96, 50);
    column.resize(96, 40);
    EXPECT_EQ(measured(true, true), 1);
    EXPECT_EQ(measured(false, true), 1);
    EXPECT_EQ(measured(false, false), 1);

    // The Back button goes through the actions it was given, not the model's.
    m.bypass();
    ASSERT_TRUE(column.backButton()->isVisible());
    ASSERT_TRUE(column.backButton()->isEnabled());
    column.backButton()->click();
    EXPECT_EQ(calls, std::vector<std::string>{"returnToProgram"});
    EXPECT_EQ(m.model->program().source, ProgramSource::replay);
}

}  // namespace
}  // namespace velmorant
