// The Program and Live monitors offscreen over a test model: the Program menu walked as actions
// and triggered, the Start Now question answered without blocking, the bypass chip and a tallied
// Program well drawn, the flash and hold tracking on injected timers and clocks, what a clock
// tick repaints, and what the Live monitor shows.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

#include "DrawnSurface.h"
#include "VideoPictures.h"
#include "ViewTestSupport.h"
#include "control/DeckCue.h"
#include "settings/AppSettings.h"
#include "ui/kit/model/DisplayTitles.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/stage/LiveMonitor.h"
#include "ui/stage/MediaCueBars.h"
#include "ui/stage/MonitorFrame.h"
#include "ui/stage/ProgramChips.h"
#include "ui/stage/ProgramMenu.h"
#include "ui/stage/ProgramMonitor.h"
#include "ui/stage/ProgramOutputsChip.h"
#include "ui/stage/model/ProgramStageRules.h"
#include "ui/stage/ProgramBannerView.h"
#include "ui/stage/VideoSurfaceHost.h"
#include "ui/stage/VideoSurfaceView.h"
#include "support/PaintsSettle.h"

namespace velmorant {
namespace {

using Field = ClocksSnapshot::Field;

// The status is read, changed in one field and set as a whole, so values set earlier, such as a
// showing Output Window, are kept.
void setSource(AppState& state, ProgramSource source) {
    ProgramStatus status = state.program();
    status.source = source;
    state.program.set(status);
}

// Changes the state alone; the delay's frame count and its safety level stay as they were.
void setDelayState(AppState& state, ProgramDelayState delay) {
    ProgramDelayStatus status = state.programDelay();
    status.state = delay;
    state.programDelay.set(status);
}

/// The delay on and building, 50 fps, `built` seconds recorded of 30, Minimum Delay 5 s.
void building(AppState& state, double built) {
    state.settings().programDelayEnabled.set(true);
    state.settings().programDelaySeconds.set(30);
    state.settings().minimumSafetySeconds.set(5);
    EngineStatus engine = state.engine();
    // The rate is given as the length of a frame, 1/50 s, which is why the seconds are multiplied
    // by 50 below.
    engine.frameRate = FrameRate(1, 50);
    engine.captureState = CaptureState::capturing();
    state.engine.set(engine);
    setDelayState(state, ProgramDelayState::hold(HoldReason::waitingForFrames));
    ClocksSnapshot clocks = state.clocks.snapshot();
    // 12.9 s become 645 frames and 3 s become 150. The cast cuts off a part of a frame.
    clocks.delayFrames = int64_t(built * 50);
    state.clocks.apply(clocks);
}

// The delay cue lives in an object shared by the whole process, so a cue left set would leak into
// later tests. A destructor clears it even when a failed ASSERT returns early; declared first in a
// test, it runs after the menus and monitors are gone.
struct CueReset {
    ~CueReset() { DeckCue::shared().delayCued.set(false); }
};

// The menu still owns the actions, so the pointers in the copy are good only while the menu
// exists.
std::vector<QAction*> entries(QMenu& menu) {
    const auto actions = menu.actions();
    return {actions.begin(), actions.end()};
}

// Finds the first entry with exactly this text on the menu's own level, or null. Entries of a
// submenu need a second call on that submenu.
QAction* entry(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
        if (action->text() == text) return action;
    return nullptr;
}

// With no build under way the menu has two entries, both submenus. The test checks that each shows
// the current choice and that an entry which cannot be chosen says why.
TEST(ProgramMenu, OutsideABuildItBeginsWithTheSourcesAndTheCurrentOneIsCheckedAndFixed) {
    test::FakeAppState model;
    model->settings().programTransition.set(TransitionStyle::fade(2));
    setSource(*model, ProgramSource::live);
    QMenu menu;
    std::vector<std::string> asked;
    // The callback receives the text of the Start Now question. Nothing in this test may lead to
    // one, which the empty list confirms at the end.
    ProgramMenuItems::addTo(menu, *model, [&](const std::string& m) { asked.push_back(m); });
    const auto items = entries(menu);
    ASSERT_EQ(items.size(), 2u);
    ASSERT_NE(items[0]->menu(), nullptr);
    EXPECT_EQ(items[0]->text(), "Program Source");
    EXPECT_EQ(items[1]->text(), "Transition");

    QMenu& sources = *items[0]->menu();
    struct Row {
        QString text;
        bool checked, enabled;
    } rows[] = {{"Delay", false, false}, {"Input", true, false}, {"Vazaro", false, true}, {"Media", false, true}};
    ASSERT_EQ(sources.actions().size(), 4);
    for (int i = 0; i < 4; ++i) {
        QAction* a = sources.actions()[i];
        EXPECT_EQ(a->text(), rows[i].text);
        EXPECT_TRUE(a->isCheckable());
        EXPECT_EQ(a->isChecked(), rows[i].checked) << rows[i].text.toStdString();
    }
    EXPECT_FALSE(sources.actions()[1]->isEnabled());
    // The current source is checked and also disabled, and its help gives the reason, so it cannot
    // be chosen a second time.
    EXPECT_EQ(sources.actions()[1]->toolTip(), "Input is on Program.");
    // The delay is off: the model's reason is the help, and the entry cannot be chosen.
    EXPECT_FALSE(sources.actions()[0]->isEnabled());
    EXPECT_EQ(sources.actions()[0]->toolTip().toStdString(),
              model->programSourceUnavailableReason(ProgramSource::editedDelay).value_or("none"));
    EXPECT_EQ(sources.actions()[0]->toolTip(), "Turn on Program Delay (the switch in the delay band).");

    // A fade of 2 s set elsewhere is a fifth row, shown chosen; choosing a preset stores it.
    QMenu& transitions = *items[1]->menu();
    // Four presets and the stored fade that matches none of them make five rows. Without the extra
    // row the submenu would show no choice as the current one.
    ASSERT_EQ(transitions.actions().size(), 5);
    EXPECT_EQ(transitions.actions()[4]->text().toStdString(), title(TransitionStyle::fade(2)));
    EXPECT_TRUE(transitions.actions()[4]->isChecked());
    // The second row is the fade of 0.5 s. Triggering it must write the setting straight away,
    // without a question.
    transitions.actions()[1]->trigger();
    EXPECT_EQ(model->settings().programTransition(), TransitionStyle::fade(0.5));
    EXPECT_TRUE(asked.empty());
}

// A build of 12.9 s out of 30 is looked at from media, the live input and the replay, since the
// source decides which entries appear. The last part shortens the build to 3 s, under the minimum
// of 5 s.
TEST(ProgramMenu, WhileTheDelayBuildsItOffersTheWaysOutAndTheDelayCue) {
    CueReset reset;
    test::FakeAppState model;
    building(*model, 12.9);

    // On media: only Start Now… and the divider before the sources.
    setSource(*model, ProgramSource::media);
    {
        // This menu is only read and never triggered, so an empty callback will do.
        QMenu menu;
        ProgramMenuItems::addTo(menu, *model, {});
        const auto items = entries(menu);
        ASSERT_GE(items.size(), 3u);
        EXPECT_EQ(items[0]->text(), "Start Now\u2026");
        EXPECT_TRUE(items[1]->isSeparator());
        EXPECT_EQ(items[2]->text(), "Program Source");
    }

    // On the live input: Play Holding Media (no holding media: disabled), Start Now… with its
    // help, and the delay entry as a cue button.
    setSource(*model, ProgramSource::live);
    QMenu menu;
    std::vector<std::string> asked;
    ProgramMenuItems::addTo(menu, *model, [&](const std::string& m) { asked.push_back(m); });
    const auto items = entries(menu);
    ASSERT_GE(items.size(), 4u);
    EXPECT_EQ(items[0]->text(), "Play Holding Media");
    EXPECT_FALSE(items[0]->isEnabled());
    EXPECT_EQ(items[1]->text(), "Start Now\u2026");
    EXPECT_TRUE(items[1]->isEnabled());
    // 645 frames at 50 fps are 12.9 s, shown as 12 s: the part of a second is dropped, so the text
    // does not promise more than was recorded.
    EXPECT_EQ(items[1]->toolTip(), "Start Now. Starts Program now, 12 s behind the live input.");
    EXPECT_TRUE(items[2]->isSeparator());
    // Triggering the entry hands the question to the callback and leaves the start to whoever
    // answers it. The message must name the same 12 s as the help.
    items[1]->trigger();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Start the program now with a 12 s delay? Viewers will be 12 s behind instead of 30 s, and "
                        "you can only cut what is in those 12 s.");

    // The separator is entry 2, which puts Program Source at 3. The delay is the first row of its
    // submenu, and as a cue button it has no check mark.
    QAction* cue = items[3]->menu()->actions()[0];
    EXPECT_FALSE(cue->isCheckable());
    // rfind with position 0 tests for a prefix, so the time that follows the words is left open.
    EXPECT_EQ(cue->text().toStdString().rfind("Cue Delay \u00B7 in ", 0), 0u) << cue->text().toStdString();
    cue->trigger();
    EXPECT_TRUE(DeckCue::shared().delayCued());
    // A menu is composed from the state at the time of the call, so a second one is built to see
    // how the entry reads once the cue is set.
    QMenu again;
    ProgramMenuItems::addTo(again, *model, {});
    QAction* cancel = entry(again, "Program Source")->menu()->actions()[0];
    EXPECT_EQ(cancel->text(), "Cancel Delay Cue");
    cancel->trigger();
    EXPECT_FALSE(DeckCue::shared().delayCued());

    // With Program on the replay the delay entry stays a toggle.
    setSource(*model, ProgramSource::replay);
    QMenu replay;
    ProgramMenuItems::addTo(replay, *model, {});
    EXPECT_TRUE(entry(replay, "Program Source")->menu()->actions()[0]->isCheckable());

    // A build below Minimum Delay: Start Now… is shown, disabled, with the reason.
    building(*model, 3);
    // 150 frames are 3 s, short of the 5 s minimum. The entry stays in the menu so that its help
    // can give the reason, but it cannot be triggered.
    QMenu early;
    ProgramMenuItems::addTo(early, *model, {});
    QAction* startNow = entry(early, "Start Now\u2026");
    ASSERT_NE(startNow, nullptr);
    EXPECT_FALSE(startNow->isEnabled());
    EXPECT_EQ(startNow->toolTip(), "Start Now. Start Now works once Minimum Delay (5 s) has recorded.");
}

// Two of the model's sources are replaced by callbacks that record their arguments. The monitor
// must take its banner from the first and send the menu's choice to the second, leaving the
// model's Program source alone.
TEST(ProgramMonitor, ItsBannerAndItsMenusSwitchOfProgramComeFromItsSources) {
    test::FakeAppState model;
    setSource(*model, ProgramSource::live);
    // Something recorded: Vazaro can go on Program.
    EngineStatus engine = model->engine();
    engine.hasFrames = true;
    engine.seriesID = Uuid::random();
    model->engine.set(engine);
    ProgramMonitorSources sources = ProgramMonitorSources::of(*model);
    struct Asked {
        bool compact;
        std::optional<Date> heldSince, bypassSince;
    };
    std::vector<Asked> asked;
    ProgramBannerView* made = nullptr;
    // The last banner made is kept, so its address can be compared with the one the monitor
    // reports.
    sources.makeBanner = [&](bool compact, std::optional<Date> heldSince, std::optional<Date> bypassSince) {
        asked.push_back({compact, heldSince, bypassSince});
        made = new ProgramBannerView(heldSince, bypassSince);
        return made;
    };
    std::vector<ProgramSource> switched;
    sources.switchSource = [&](ProgramSource source) { switched.push_back(source); };
    // A fixed date far from the present: if the monitor put in its own start time, the comparison
    // below would fail.
    const Date since = Date{} + std::chrono::hours(24 * 365 * 50);
    ProgramMonitor monitor(sources, true, since, true);

    // The constructor alone has to ask for the banner, and just once. Compact and the bypass time
    // come through unchanged, and there is no hold time because nothing is being held.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].compact);
    EXPECT_EQ(asked[0].heldSince, std::nullopt);
    EXPECT_EQ(asked[0].bypassSince, since);
    EXPECT_EQ(monitor.banner(), made);

    // The menu object is kept in a variable because the actions looked up below belong to it.
    const auto menu = monitor.makeMenu();
    QAction* program = entry(*menu, "Program Source");
    ASSERT_NE(program, nullptr);
    ASSERT_NE(program->menu(), nullptr);
    QAction* replay = entry(*program->menu(), "Vazaro");
    ASSERT_NE(replay, nullptr);
    ASSERT_TRUE(replay->isEnabled()) << replay->toolTip().toStdString();
    replay->trigger();
    EXPECT_EQ(switched, std::vector<ProgramSource>{ProgramSource::replay});
    EXPECT_EQ(model->program().source, ProgramSource::live) << "the model's own switch is not used";
}

// The same question is asked twice, answered first with Keep Building and then with Start Now.
// Starting shows as a change of the delay setting, so that setting is what the test counts and
// reads.
TEST(ProgramMonitor, StartNowAsksAndOnlyTheConfirmButtonStarts) {
    CueReset reset;
    test::FakeAppState model;
    building(*model, 12.9);
    setSource(*model, ProgramSource::live);
    ProgramMonitor monitor(*model, false, std::nullopt, true);
    monitor.resize(480, 300);
    int starts = 0;
    // Connected after building() has set 30 s, so the set-up itself is not counted as a start.
    Connection counted = model->settings().programDelaySeconds.connect([&](const double&) { ++starts; });

    // The trigger has to return with the question still open; a dialog that blocked would stop the
    // test here. The menu is gone when the lambda returns, so the question must not depend on it.
    auto ask = [&] {
        const auto menu = monitor.makeMenu();
        entry(*menu, "Start Now\u2026")->trigger();
        return monitor.startNowQuestion();
    };
    QMessageBox* question = ask();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), "Start the program now?");
    EXPECT_EQ(question->informativeText().toStdString(),
              "Start the program now with a 12 s delay? Viewers will be 12 s behind instead of 30 s, and you can only "
              "cut what is in those 12 s.");
    auto button = [](QMessageBox* box, const char* text) {
        for (QAbstractButton* b : box->buttons())
            if (b->text() == text) return b;
        // The cast gives both returns the same type, which a lambda with a deduced return type
        // requires.
        return static_cast<QAbstractButton*>(nullptr);
    };
    ASSERT_NE(button(question, "Keep Building"), nullptr);
    // The roles matter beyond the wording: QMessageBox uses them to place its buttons and to
    // choose the one that Escape stands for.
    EXPECT_EQ(question->buttonRole(button(question, "Keep Building")), QMessageBox::RejectRole);
    EXPECT_EQ(question->buttonRole(button(question, "Start Now")), QMessageBox::AcceptRole);
    button(question, "Keep Building")->click();
    QApplication::processEvents();
    // Declining leaves the build alone: no change was counted and the target is still 30 s.
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(model->settings().programDelaySeconds(), 30);

    question = ask();
    ASSERT_NE(question, nullptr);
    button(question, "Start Now")->click();
    QApplication::processEvents();
    EXPECT_EQ(starts, 1);
    // The new delay is the whole seconds recorded, 12 out of 12.9, the same figure as in the
    // question the operator agreed to.
    EXPECT_EQ(model->settings().programDelaySeconds(), 12);
}

// Both looks carry the same texts and differ only in the red flag. The flag must change the fill
// and the ink, and also what is read out: the on-air value is spoken only for the red chip.
TEST(BypassChip, RedWhileOnAirCautionOtherwise) {
    struct Case {
        bool red;
        QColor fill;
        QColor ink;
        QString value;
    } cases[] = {{true, QColor(192, 0, 19), Qt::white, "Program is on air"}, {false, Theme::caution(), Qt::black, ""}};
    for (const Case& c : cases) {
        BypassChip chip;
        chip.setLook({c.red, "help", "Program is on air", false, "Program bypasses the delay"});
        const QImage image = test::grabbed(chip);
        const int mid = image.height() / 2;
        // Four pixels in from the left at half height, the chip shows its fill and no part of the
        // title.
        EXPECT_TRUE(test::near(image.pixel(4, mid), c.fill)) << QColor(image.pixel(4, mid)).name().toStdString();
        // Some pixel of the title is in the text colour.
        bool inked = false;
        // The scan skips the left third and a margin along the other edges, so a hit comes from
        // the title and not from the outline.
        for (int x = image.width() / 3; x < image.width() - 10 && !inked; ++x)
            for (int y = 2; y < image.height() - 2 && !inked; ++y) inked = test::near(image.pixel(x, y), c.ink, 30);
        EXPECT_TRUE(inked);
        QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(&chip);
        ASSERT_NE(a11y, nullptr);
        EXPECT_EQ(a11y->text(QAccessible::Name), "Program bypasses the delay");
        EXPECT_EQ(a11y->role(), QAccessible::StaticText);
        EXPECT_EQ(a11y->text(QAccessible::Value), c.value);
        EXPECT_EQ(chip.toolTip(), "help");
    }
}

/// The delay on and running, Program on the live input and on air (the Output Window shows).
void bypassing(AppState& state) {
    state.settings().programDelayEnabled.set(true);
    EngineStatus engine = state.engine();
    engine.captureState = CaptureState::capturing();
    state.engine.set(engine);
    setDelayState(state, ProgramDelayState::onAir());
    ProgramStatus status = state.program();
    status.source = ProgramSource::live;
    status.outputWindowShowing = true;
    state.program.set(status);
}

// Each case builds a monitor of its own at a fixed width, since the width decides the title. The
// clock stands 75 s after the start, so both titles end in 1:15.
TEST(ProgramMonitor, BypassChipTakesTheShortTitleWhenTheLongOneDoesNotFitAndCountsUp) {
    test::FakeAppState model;
    bypassing(*model);
    const Date since = std::chrono::system_clock::now();
    Date now = since + std::chrono::seconds(75);
    struct Case {
        int width;
        std::string content;
    } cases[] = {{900, "Program bypasses the delay \u00B7 1:15"}, {220, "No delay \u00B7 1:15"}};
    for (const Case& c : cases) {
        ProgramMonitor monitor(*model, false, since, true);
        monitor.setClock([&] { return now; });
        // The height follows a 16:9 picture plus 40: a width of 900 gives 546, and 220 gives 163
        // in whole numbers.
        monitor.resize(c.width, c.width * 9 / 16 + 40);
        monitor.show();
        QApplication::processEvents();
        // The monitor was built before the test clock was put in, so the count is worked out again
        // here instead of waiting for the next tick.
        monitor.refreshBypass();
        BypassChip* chip = monitor.bypassChip();
        ASSERT_FALSE(chip->isHidden());
        EXPECT_EQ(chip->look().content, c.content);
        EXPECT_TRUE(chip->look().red);
        EXPECT_EQ(chip->look().help, "Program is showing Input without the delay or your edits. Back to Delay (Ctrl+L).");
        EXPECT_LE(chip->geometry().right(), chip->parentWidget()->width());
    }
    // Back on the delay: no chip.
    ProgramMonitor monitor(*model, false, std::nullopt, true);
    // The chip must go as soon as the source changes; no events are processed in between.
    setSource(*model, ProgramSource::editedDelay);
    EXPECT_TRUE(monitor.bypassChip()->isHidden());
}

// Two different pictures are published, blue on the on-air channel and white on the bus. The
// colour at the centre of the grab tells which one the monitor draws, and a pixel at the edge
// shows the border over it.
TEST(ProgramMonitor, TalliedWellShowsTheOnAirPictureInsideTheBorder) {
    test::FakeAppState model;
    ProgramStatus status = model->program();
    status.source = ProgramSource::editedDelay;
    status.outputWindowShowing = true;
    model->program.set(status);
    // Without this the monitor would have no reason to draw the on-air picture or the border, and
    // the failures below would point to the wrong place.
    ASSERT_TRUE(model->programIsOnAir());
    // Pure blue in limited-range BT.709.
    frameStore(*model, MonitorChannel::onAir).publish(test::flatUYVYFrame(320, 180, 32, 240, 118));
    // The bus picture differs: the monitor must not show it.
    frameStore(*model, MonitorChannel::program).publish(test::whiteFrame(320, 180));
    // The last argument is false here and true for the other Program monitors in these tests. This
    // test needs the inner video surface, which is checked for null below.
    ProgramMonitor monitor(*model, false, std::nullopt, false);
    monitor.resize(480, 300);
    monitor.show();
    QApplication::processEvents();
    EXPECT_EQ(monitor.tally(), MonitorTally::onAir);
    ASSERT_NE(monitor.surface()->surface(), nullptr);
    // An offscreen window can count as covered, and a surface paused for that reason would never
    // draw the frame the next line waits for.
    monitor.surface()->surface()->pausesWhenOccluded = false;
    ASSERT_TRUE(test::drawn(*monitor.surface()->surface()));
    const QImage image = monitor.grab().toImage();
    // The well's geometry is relative to its parent but is used on a grab of the whole monitor, so
    // this relies on the frame starting at the monitor's top left corner.
    const QRect well = monitor.frame()->well()->geometry();
    const QColor centre = image.pixel(well.center());
    EXPECT_GT(centre.blue(), 200);
    // White is just as high in blue, so it is the low red and green that rule out the bus picture.
    EXPECT_LT(centre.red(), 40);
    EXPECT_LT(centre.green(), 40);
    // One pixel inside the left edge of the well, where the border must cover the picture.
    const QColor border = image.pixel(well.left() + 1, well.center().y());
    EXPECT_TRUE(test::near(border, Theme::onAir(), 24)) << border.name().toStdString();
}

// The monitor notes when an operator's pause began and keeps that time through redraws and source
// changes. The banner gets it only while Program is on the delay. A test clock moves in steps of 5
// s, so a time taken afresh would differ from `t0`.
TEST(ProgramMonitor, HoldTimeIsKeptThroughTheHoldAndHandedOnOnlyForTheDelay) {
    test::FakeAppState model;
    setSource(*model, ProgramSource::editedDelay);
    const Date t0 = std::chrono::system_clock::now();
    Date now = t0;
    // A hold seen when the monitor first shows counts from then.
    setDelayState(*model, ProgramDelayState::hold(HoldReason::operatorPause));
    ProgramMonitor monitor(*model, false, std::nullopt, true);
    monitor.setClock([&] { return now; });
    // Nothing is noted before the first show, which is why the clock can still be replaced after
    // construction.
    EXPECT_FALSE(monitor.holdStartedAt());
    monitor.show();
    EXPECT_EQ(monitor.holdStartedAt(), t0);
    EXPECT_EQ(monitor.banner()->heldSince(), t0);

    now += std::chrono::seconds(5);
    ProgramDelayStatus redraw = model->programDelay();
    // The status changes while the pause goes on. Five seconds have passed, so a monitor that took
    // the time at each update would fail here.
    redraw.delayFrames += 10;
    model->programDelay.set(redraw);
    EXPECT_EQ(monitor.holdStartedAt(), t0);
    EXPECT_EQ(monitor.tally(), MonitorTally::hold);

    setSource(*model, ProgramSource::live);
    // Leaving the delay hides the time from the banner without forgetting it.
    EXPECT_EQ(monitor.holdStartedAt(), t0);
    EXPECT_FALSE(monitor.banner()->heldSince());
    setSource(*model, ProgramSource::editedDelay);

    setDelayState(*model, ProgramDelayState::onAir());
    // Going on air ends the pause, and both the monitor and the banner drop its time.
    EXPECT_FALSE(monitor.holdStartedAt());
    EXPECT_FALSE(monitor.banner()->heldSince());
    now += std::chrono::seconds(5);
    setDelayState(*model, ProgramDelayState::hold(HoldReason::safety));
    // A hold for safety is not timed; only the operator's pause starts the count.
    EXPECT_FALSE(monitor.holdStartedAt());
    setDelayState(*model, ProgramDelayState::hold(HoldReason::operatorPause));
    // The reason changes without going on air in between, and that must still begin a new count:
    // at t0 + 10 s, not at the first pause's `t0`.
    EXPECT_EQ(monitor.holdStartedAt(), now);
}

// The delayed tasks are collected instead of run, so the test decides when each 300 ms wait ends.
// Two changes in quick succession share one highlight, which goes with the first task and is not
// brought back by the second.
TEST(ProgramMonitor, ASourceChangeFlashesTheWellUntilTheFirstRunningTaskEnds) {
    test::FakeAppState model;
    setSource(*model, ProgramSource::editedDelay);
    std::vector<std::pair<int, std::function<void()>>> timers;
    ProgramMonitor monitor(*model, false, std::nullopt, true);
    monitor.setScheduler([&](int ms, std::function<void()> task) { timers.emplace_back(ms, std::move(task)); });
    monitor.show();
    EXPECT_FALSE(monitor.flash()) << "first show";
    // Another Program value than the source: no flash.
    ProgramStatus status = model->program();
    // This publishes the same status the source belongs to, so the monitor has to compare the
    // source itself and not flash on each update.
    status.outputWindowShowing = true;
    model->program.set(status);
    EXPECT_FALSE(monitor.flash());

    setSource(*model, ProgramSource::live);
    EXPECT_TRUE(monitor.flash());
    EXPECT_TRUE(monitor.frame()->highlighted());
    setSource(*model, ProgramSource::replay);
    // The second change starts a task of its own although the first is still waiting.
    ASSERT_EQ(timers.size(), 2u);
    EXPECT_EQ(timers[0].first, 300);
    timers[0].second();
    EXPECT_FALSE(monitor.flash()) << "the first task to finish ends the highlight";
    EXPECT_FALSE(monitor.frame()->highlighted());
    // A late task finds the highlight already gone and must leave it that way.
    timers[1].second();
    EXPECT_FALSE(monitor.flash());
    EXPECT_FALSE(monitor.frame()->highlighted());
    // A single change keeps it for its whole 0.3 s.
    setSource(*model, ProgramSource::live);
    ASSERT_EQ(timers.size(), 3u);
    EXPECT_EQ(timers[2].first, 300);
    EXPECT_TRUE(monitor.flash());
    // Here no older task is waiting, so the highlight lasts until the task of this very change
    // runs.
    timers[2].second();
    EXPECT_FALSE(monitor.flash());

    // Reduced motion holds until the end of the test. The source still changes, but with no
    // highlight and no fourth task.
    test::ScopedAccessibility reduced({.reduceMotion = true});
    setSource(*model, ProgramSource::replay);
    EXPECT_FALSE(monitor.flash());
    EXPECT_EQ(timers.size(), 3u);
}

/// Counts layout requests of `root` and its descendants.
class LayoutRequests : public QObject {
public:
    // A filter on the application sees the events of all its widgets, so requests from children
    // deep inside the monitor are noticed too.
    explicit LayoutRequests(QWidget* root) : root_(root) { qApp->installEventFilter(this); }
    // The filter is taken off before the object goes, so no event can reach it half destroyed.
    ~LayoutRequests() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The widget check comes first because the cast below it holds only for widgets.
        // isAncestorOf does not count a widget as its own ancestor, hence the separate test for
        // the root.
        if (event->type() == QEvent::LayoutRequest && watched->isWidgetType() &&
            (watched == root_ || root_->isAncestorOf(static_cast<QWidget*>(watched))))
            ++count;
        // Returning false passes the event on, so counting does not change the layout being
        // measured.
        return false;
    }

private:
    QWidget* root_;
};

// All three chips are brought up first: the clock by Operator Mode, the timecode by its setting
// and the outputs by the mute. Then a single frame is added, and the paint counters show which
// chips paid for it.
TEST(ProgramMonitor, AClockTickRepaintsOnlyTheChipsWhoseTextChangedAndRelaysNothing) {
    test::FakeAppState model;
    model->settings().operatorMode.set(true);
    model->settings().showTimecodeOverlay.set(true);
    setSource(*model, ProgramSource::editedDelay);
    model->engine.mutate([](EngineStatus& s) { s.frameRate = FrameRate(1, 50); });
    ClocksSnapshot clocks = model->clocks.snapshot();
    // At 50 fps frame 100 is exactly 2 s, hence the timecode 00:00:02:00. The next frame gives
    // 00:00:02:01.
    clocks.programFrame = 100;
    clocks.programDate = std::chrono::system_clock::now();
    model->clocks.apply(clocks);
    model->delayEditsModel.programMuted.set(true);
    ProgramMonitor monitor(*model, false, std::nullopt, true);
    monitor.resize(640, 400);
    monitor.show();
    // The counts below are a baseline, so paints still pending from the first show must be over
    // before they are read.
    ASSERT_TRUE(test::paintsSettle(monitor));
    ASSERT_FALSE(monitor.clockChip()->isHidden());
    ASSERT_FALSE(monitor.outputsChip()->isHidden());
    ASSERT_FALSE(monitor.timecodeChip()->isHidden());
    EXPECT_EQ(monitor.clockChip()->accessibleName().toStdString(), "Program clock " + monitor.clockChip()->text());
    EXPECT_EQ(monitor.timecodeChip()->accessibleName().toStdString(), "Program timecode 00:00:02:00");

    const int clockPaints = monitor.clockChip()->paints(), timecodePaints = monitor.timecodeChip()->paints(),
              outputsPaints = monitor.outputsChip()->paints(), derivations = monitor.derivations();
    // Installed after the monitor has settled, so the layout work of the first show is not
    // counted.
    LayoutRequests layouts(&monitor);
    clocks.programFrame = 101;  // the timecode's text changes, the clock's does not
    model->clocks.apply(clocks);
    QApplication::processEvents();
    EXPECT_EQ(monitor.timecodeChip()->text(), "00:00:02:01");
    // More than before, not exactly one more: the system may split or repeat a repaint.
    EXPECT_GT(monitor.timecodeChip()->paints(), timecodePaints);
    EXPECT_EQ(monitor.clockChip()->paints(), clockPaints);
    // The chips are translucent: the picture beneath the changed chip repaints with it, but no
    // other chip does.
    EXPECT_EQ(monitor.outputsChip()->paints(), outputsPaints);
    // A tick must update the chip's text directly. Working out the whole monitor again 50 times a
    // second would be wasted effort.
    EXPECT_EQ(monitor.derivations(), derivations);
    // The new text is as long as the old one, so nothing may ask for a layout.
    EXPECT_EQ(layouts.count, 0);

    // Program on media: the clock shows position and length, the timecode chip goes.
    setSource(*model, ProgramSource::media);
    EXPECT_TRUE(monitor.timecodeChip()->isHidden());
    // No media position has been published in this test, so both position and length read zero.
    EXPECT_EQ(monitor.clockChip()->text(), "00:00:00 / 00:00:00");
}

// The outputs chip repaints with every Program picture under it: drawn once for its lights,
// blitted after, drawn again when a light changes.
TEST(ProgramMonitor, TheOutputsChipIsDrawnOnceForItsLights) {
    test::FakeAppState model;
    setSource(*model, ProgramSource::editedDelay);
    ProgramMonitor monitor(*model, false, std::nullopt, true);
    monitor.resize(640, 400);
    model->delayEditsModel.programMuted.set(true);
    ProgramOutputsChip& chip = *monitor.outputsChip();
    ASSERT_FALSE(chip.isHidden());
    // The monitor is not shown here, so the chip gets its size by hand from its hint.
    chip.resize(chip.sizeHint());
    const QImage first = test::grabbed(chip);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(test::grabbed(chip) == first);
    // Four grabs have been made, and three of them must have reused the first drawing.
    EXPECT_EQ(chip.layerDraws(), 1);
    model->delayEditsModel.programFadedToBlack.set(true);
    // The hint is read again because another light can make the chip wider.
    chip.resize(chip.sizeHint());
    EXPECT_FALSE(test::grabbed(chip) == first);
    EXPECT_EQ(chip.layerDraws(), 2);
}

// The model is changed step by step on a monitor that is never shown. Visibility is therefore read
// with isHidden(), which gives the widget's own state and not that of its window.
TEST(ProgramMonitor, ChipsAndAccessibilityFollowTheModel) {
    test::FakeAppState model;
    setSource(*model, ProgramSource::editedDelay);
    ProgramMonitor monitor(*model, false, std::nullopt, true);
    monitor.resize(640, 400);
    // Nothing goes out: no outputs chip, and it takes no room.
    EXPECT_TRUE(monitor.outputsChip()->isHidden());
    // An empty size hint, besides being hidden, keeps the chip from reserving space in the row.
    EXPECT_EQ(monitor.outputsChip()->sizeHint(), QSize(0, 0));
    // Full form without Operator Mode: no clock chip.
    EXPECT_TRUE(monitor.clockChip()->isHidden());

    model->delayEditsModel.programMuted.set(true);
    EXPECT_FALSE(monitor.outputsChip()->isHidden());
    QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(monitor.outputsChip());
    ASSERT_NE(a11y, nullptr);
    EXPECT_EQ(a11y->text(QAccessible::Name), "Program is audio muted");
    EXPECT_EQ(monitor.outputsChip()->toolTip(), "Program is audio muted.");
    // The spoken summary is taken from the model, so the test compares the two instead of
    // repeating the wording.
    EXPECT_EQ(monitor.accessibleName().toStdString(), model->programAccessibilitySummary());

    // The compact form always has a clock chip.
    monitor.setCompact(true);
    EXPECT_FALSE(monitor.clockChip()->isHidden());

    // A slate of style slate hides the chip row; Program Starts with Recording is one.
    model->settings().programDelayEnabled.set(true);
    // Turning the delay on without a recording brings up this slate; the ASSERT keeps the next
    // line from reading an empty optional.
    ASSERT_TRUE(monitor.baseSlate());
    EXPECT_EQ(monitor.baseSlate()->title, "Program Starts with Recording");
    EXPECT_TRUE(monitor.chipRow()->isHidden());
    ASSERT_NE(monitor.frame()->slateView(), nullptr);
}

// The help text depends on the delay's length, its state, its switch and the frame rate. Only one
// of them is changed at a time, so a monitor that watched the frame count alone would keep an old
// text.
TEST(ProgramMonitor, TheTitleHelpFollowsTheDelaySwitchAndStateWhileTheDelayHoldsSteady) {
    test::FakeAppState model;
    building(*model, 30);
    // building() leaves the delay holding for frames; on air replaces that, while the 1500 frames
    // remain.
    setDelayState(*model, ProgramDelayState::onAir());
    ProgramMonitor monitor(*model, false, std::nullopt, true);
    QLabel* title = monitor.frame()->titleLabel();
    EXPECT_EQ(title->toolTip(), "Program: what viewers see. It runs 30 s behind live.");
    // The delay figure holds steady while the delay stops or is switched off: the help still
    // follows the state and the setting.
    setDelayState(*model, ProgramDelayState::off());
    EXPECT_EQ(title->toolTip(), "Program: what viewers see.");
    setDelayState(*model, ProgramDelayState::onAir());
    EXPECT_EQ(title->toolTip(), "Program: what viewers see. It runs 30 s behind live.");
    model->settings().programDelayEnabled.set(false);
    EXPECT_EQ(title->toolTip(), "Program: what viewers see.");
    // A new frame rate with the same frame count is another delay.
    model->settings().programDelayEnabled.set(true);
    model->engine.mutate([](EngineStatus& s) { s.frameRate = FrameRate(1, 25); });
    // The same 1500 frames last 30 s at 50 fps but 60 s at 25 fps, so the help has to change to
    // 1:00.
    EXPECT_EQ(title->toolTip(), "Program: what viewers see. It runs 1:00 behind live.");
}

// The safety level appears in the spoken summary but not in the monitor's drawing. If the monitor
// listened only for what it draws, the summary would stay at the old level.
TEST(ProgramMonitor, ItsSummaryFollowsTheDelaySafetyTheMonitorItselfDoesNotDrawFrom) {
    test::FakeAppState model;
    building(*model, 30);
    setDelayState(*model, ProgramDelayState::onAir());
    model->programDelay.mutate([](ProgramDelayStatus& s) { s.safety = SafetyLevel::safe; });
    ProgramMonitor monitor(*model, false, std::nullopt, true);
    EXPECT_EQ(monitor.accessibleName().toStdString(), model->programAccessibilitySummary());
    // Makes sure the first summary really names the level, so the change below has something to
    // replace. indexOf gives -1 when the text is not found.
    ASSERT_NE(monitor.accessibleName().indexOf("safe"), -1) << monitor.accessibleName().toStdString();
    model->programDelay.mutate([](ProgramDelayStatus& s) { s.safety = SafetyLevel::critical; });
    EXPECT_EQ(monitor.accessibleName().toStdString(), model->programAccessibilitySummary());
    EXPECT_NE(monitor.accessibleName().indexOf("do not go live"), -1) << monitor.accessibleName().toStdString();
}

// Only the Window colour differs between the two palettes, so its lightness is all the monitors
// have to tell the appearance by.
QPalette paletteOf(ColorScheme scheme) {
    QPalette palette;
    palette.setColor(QPalette::Window, scheme == ColorScheme::dark ? QColor(30, 30, 30) : QColor(236, 236, 236));
    return palette;
}

TEST(StageMonitors, TheirSecondaryInksFollowTheAppearance) {
    test::FakeAppState model;
    LiveMonitor live(*model, *model, *model, *model, model->clocks, model->settings(), monitorPictures(*model),
                     new LiveMediaBar(*model, std::nullopt, false), false, true);
    ProgramMonitor program(*model, false, std::nullopt, true);
    auto* icon = program.findChild<QLabel*>("AudienceBadgeIcon");
    ASSERT_NE(icon, nullptr);
    const QString symbol = "antenna.radiowaves.left.and.right.slash";
    // If the two inks were equal, the checks in the loop would pass whether or not anything
    // followed the palette.
    ASSERT_NE(Theme::secondary(ColorScheme::light), Theme::secondary(ColorScheme::dark));
    // Light comes round a second time, so an ink that changed once and then stuck would be caught.
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark, ColorScheme::light}) {
        live.setPalette(paletteOf(scheme));
        program.setPalette(paletteOf(scheme));
        ASSERT_EQ(live.recordingMark()->text(), "Not recording");
        // The label is coloured through its style sheet, so the colour's name is looked for in
        // that text.
        EXPECT_NE(live.recordingMark()->styleSheet().indexOf(Theme::secondary(scheme).name()), -1)
            << live.recordingMark()->styleSheet().toStdString();
        // The badge is a finished picture and does not recolour itself. Comparing it with one
        // freshly drawn in the right ink shows that it was made again.
        EXPECT_EQ(icon->pixmap().toImage(),
                  SymbolIcon::pixmap(symbol.toStdString(), 14, Theme::secondary(scheme)).toImage());
    }
}

// The monitor is read first with a device chosen but nothing recording, then after capture, signal
// and recording arrive in one engine update. The slate must give way to the picture, and the mark
// and the timecode must follow.
TEST(LiveMonitor, ShowsTheRecordingStateAndTheLiveTimecode) {
    test::FakeAppState model;
    EngineStatus engine = model->engine();
    // With a device present the slate can speak about recording; without one a missing input would
    // be the first thing to report.
    engine.deviceID = CaptureDeviceID{CaptureManufacturer::mock, "pattern"};
    engine.deviceName = "Test Pattern";
    engine.frameRate = FrameRate(1, 25);
    model->engine.set(engine);
    model->settings().showTimecodeOverlay.set(true);
    LiveMonitor monitor(*model, *model, *model, *model, model->clocks, model->settings(), monitorPictures(*model),
                        new LiveMediaBar(*model, std::nullopt, false), false, true);
    monitor.resize(480, 300);
    monitor.show();
    QApplication::processEvents();
    ASSERT_NE(monitor.frame()->slateView(), nullptr);
    EXPECT_EQ(monitor.frame()->slateView()->shown().title, "Not Recording");
    EXPECT_EQ(monitor.recordingMark()->text(), "Not recording");
    // No live frame has been published yet, so the chip shows dashes and not a timecode of zero.
    EXPECT_EQ(monitor.timecodeChip()->text(), "--:--:--:--");
    EXPECT_EQ(monitor.frame()->header().title, "Live");
    EXPECT_EQ(monitor.frame()->header().subtitle, "Test Pattern");

    engine.captureState = CaptureState::capturing();
    engine.signal = SignalStatus::locked(CaptureFormat{});
    // The local copy still carries the device, its name and the rate, so setting it again changes
    // only the three values above.
    engine.isRecording = true;
    model->engine.set(engine);
    ClocksSnapshot clocks = model->clocks.snapshot();
    // Frame 50 at 25 fps is 2 s, which the chip shows as 00:00:02:00.
    clocks.liveFrame = 50;
    model->clocks.apply(clocks);
    EXPECT_EQ(monitor.frame()->slateView(), nullptr);
    EXPECT_EQ(monitor.recordingMark()->text(), "REC");
    EXPECT_EQ(monitor.timecodeChip()->text(), "00:00:02:00");
    EXPECT_EQ(monitor.timecodeChip()->accessibleName(), "Live timecode 00:00:02:00");

    model->settings().showTimecodeOverlay.set(false);
    // The setting alone hides the chip, although a timecode is still there to show.
    EXPECT_TRUE(monitor.timecodeChip()->isHidden());
}

}  // namespace
}  // namespace velmorant
