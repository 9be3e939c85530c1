// The delay popover and its two notes over a test model: presets, typed values (bad ones
// included), the raise question, the change hint, the replay section, the holding row with its
// thumbnail and chooser, the drive-space note with its way into the settings, and its size.
#include "ui/delay/DelayPopover.h"

#include <gtest/gtest.h>

#include <functional>

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QTest>

#include "DelayTestModel.h"
#include "app/DelayDiskEstimate.h"
#include "app/DiagnosticsState.h"
#include "app/MediaModel.h"
#include "settings/AppSettings.h"
#include "ui/delay/model/DelayModelWatch.h"
#include "ui/delay/DelayNudges.h"
#include "ui/delay/DelayPopoverNotes.h"
#include "ui/delay/DelaySwitch.h"
#include "ui/delay/model/DelayDiskEstimateNoteRules.h"
#include "ui/delay/model/DelayPopoverRules.h"
#include "ui/delay/model/ReplayHeading.h"
#include "ui/kit/PresetGrid.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/playlists/HoldingSlide.h"
#include "ui/stage/ClockLeaf.h"
#include "support/PaintsSettle.h"

namespace velmorant {
namespace {

using test::DelayTestModel;

void type(DelayPopover& popover, const QString& text) {
    popover.customField()->clear();
    QTest::keyClicks(popover.customField(), text);
}

TEST(DelayPopover, PresetRowsSelectOnlyAnExactValue) {
    DelayTestModel m;
    DelayPopover popover(m.state, false, {});
    struct Row {
        double setting;
        int seconds, minutes;
    };
    const int none = SegmentedControl::noSelection;
    for (const Row& row : {Row{30, 2, none}, Row{120, none, none}, Row{600, none, 1}, Row{30.5, none, none}}) {
        m.settings().programDelaySeconds.set(row.setting);
        EXPECT_EQ(popover.secondsRow()->currentIndex(), row.seconds) << row.setting;
        EXPECT_EQ(popover.minutesRow()->currentIndex(), row.minutes) << row.setting;
    }
    EXPECT_EQ(popover.minutesRow()->segments().at(1), "10");
    // Choosing a segment applies it.
    popover.minutesRow()->chooseSegment(2);
    EXPECT_EQ(m.settings().programDelaySeconds(), 900);
}

TEST(DelayPopover, BadTypedValuesWarnKeepTheTextAndChangeNothing) {
    DelayTestModel m;
    DelayPopover popover(m.state, false, {});
    const QString bad[] = {"abc", "1:2:3:4", "-5", ":30", "inf", "nan", "1,5", QString(10000, QChar('7')) + "x"};
    for (const QString& text : bad) {
        type(popover, text);
        QTest::keyClick(popover.customField(), Qt::Key_Return);
        EXPECT_TRUE(popover.customInvalid()) << text.left(20).toStdString();
        EXPECT_EQ(popover.customField()->text(), text);
        EXPECT_TRUE(popover.customMessage()->isVisibleTo(&popover));
        EXPECT_TRUE(popover.customMessage()->text().endsWith(DelayPopover::invalidText));
        EXPECT_EQ(m.settings().programDelaySeconds(), 30);
    }
    QTest::keyClicks(popover.customField(), "1");  // the first keystroke clears the warning
    EXPECT_FALSE(popover.customInvalid());
    EXPECT_FALSE(popover.customMessage()->isVisibleTo(&popover));
}

TEST(DelayPopover, ATypedValueAppliesAndEmptiesTheField) {
    DelayTestModel m;
    DelayPopover popover(m.state, false, {});
    type(popover, "2:30");
    popover.setButton()->click();
    EXPECT_EQ(m.settings().programDelaySeconds(), 150);
    EXPECT_TRUE(popover.customField()->text().isEmpty());
    EXPECT_FALSE(popover.note());

    // A change with a note shows it under the row.
    m.settings().bufferDurationSeconds.set(60);
    type(popover, "90");
    QTest::keyClick(popover.customField(), Qt::Key_Return);
    ASSERT_TRUE(popover.note());
    EXPECT_NE(popover.note()->find("Recording buffer raised"), std::string::npos);
    EXPECT_EQ(popover.customMessage()->text().toStdString(), *popover.note());
}

TEST(DelayPopover, ARaiseThatFreezesViewersWaitsForTheAnswer) {
    DelayTestModel m;
    m.setDelay(ProgramDelayState::onAir(), 30);
    m.setOnAir(true);
    DelayPopover popover(m.state, false, {});
    type(popover, "0:45");
    QTest::keyClick(popover.customField(), Qt::Key_Return);
    QMessageBox* question = popover.change().question();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text().toStdString(), m.state.delayRaiseConfirmationTitle(15));
    EXPECT_EQ(m.settings().programDelaySeconds(), 30);
    questionButton(question, "Cancel")->click();
    EXPECT_EQ(m.settings().programDelaySeconds(), 30);
    EXPECT_FALSE(popover.note());

    type(popover, "0:45");
    QTest::keyClick(popover.customField(), Qt::Key_Return);
    questionButton(popover.change().question(), "Raise Delay")->click();
    EXPECT_EQ(m.settings().programDelaySeconds(), 45);
}

TEST(DelayPopover, TheChangeHintPreviewsATypedValueOrExplainsChanges) {
    DelayTestModel m;
    m.setDelay(ProgramDelayState::onAir(), 30);
    DelayPopover popover(m.state, false, {});
    EXPECT_EQ(popover.changeHint()->binding().text(), "");  // nothing records: no hint

    m.setCapture(CaptureState::capturing());
    m.setOnAir(true);
    m.settings().delayChangesBySpeed.set(true);
    m.settings().delaySpeedPercent.set(5);
    EXPECT_EQ(popover.changeHint()->binding().text(),
              "Lowering the delay plays Program at 105 % and raising it by up to a minute at 95 % until it is there. "
              "A bigger raise freezes Program while the extra time records; on air it asks first.");
    m.settings().delayChangesBySpeed.set(false);
    EXPECT_EQ(popover.changeHint()->binding().text(),
              "On air: raising the delay freezes what viewers see until the extra time has recorded. It asks first.");
    m.setOnAir(false);
    EXPECT_EQ(popover.changeHint()->binding().text(),
              "Raising the delay freezes Program until the extra time has recorded.");

    QTest::keyClicks(popover.customField(), "45");
    EXPECT_EQ(popover.changeHint()->binding().text(), m.state.delayChangePreview(45));
    popover.customField()->clear();
    QTest::keyClicks(popover.customField(), "x");
    popover.customField()->backspace();
    EXPECT_EQ(popover.changeHint()->binding().text(),
              "Raising the delay freezes Program until the extra time has recorded.");
}

TEST(DelayPopover, TheSectionFollowsTheSettingAndTheSidebar) {
    DelayTestModel m;
    m.settings().programDelayEnabled.set(false);
    DelayPopover forced(m.state, true, {});
    EXPECT_FALSE(forced.showsProgram());  // off: the replay section even when forced
    m.settings().programDelayEnabled.set(true);
    EXPECT_TRUE(forced.showsProgram());

    DelayPopover plain(m.state, false, {});
    m.state.sidebar.set(SidebarItem::replay);
    EXPECT_FALSE(plain.showsProgram());
    EXPECT_TRUE(forced.showsProgram());
    EXPECT_TRUE(plain.customField()->isVisibleTo(&plain));
    m.state.sidebar.set(SidebarItem::dashboard);
    EXPECT_TRUE(plain.showsProgram());
}

TEST(DelayPopover, TheReplaySectionNamesFramesAndKeepsATypedValueWithinTheBuffer) {
    EXPECT_EQ(replayHeading(150, FrameRate(1001, 30000)).frames, "150 frames at 29.97 fps = 5.0050 s");
    EXPECT_EQ(rateText(FrameRate(1, 25)), "25");
    EXPECT_EQ(rateText(FrameRate(1001, 24000)), "23.98");
    EXPECT_EQ(rateText(FrameRate(1001, 60000)), "59.94");
    for (auto [duration, timescale] : {std::pair{0, 25}, {1, 0}, {-1, 25}, {1001, -30000}}) {
        FrameRate broken;
        broken.duration = duration;
        broken.timescale = timescale;
        EXPECT_EQ(rateText(broken), "\u2014");
        EXPECT_EQ(replayHeading(150, broken).frames, "150 frames at \u2014 fps");
    }

    DelayTestModel m;
    m.state.sidebar.set(SidebarItem::replay);
    DelayPopover popover(m.state, false, {});
    ASSERT_FALSE(popover.showsProgram());
    ASSERT_EQ(popover.replayGrid()->cells().size(), 8u);
    popover.replayGrid()->cells()[5]->click();  // 1:00
    EXPECT_EQ(m.state.replay().delaySeconds, 60);

    m.settings().bufferDurationSeconds.set(600);
    for (const char* text : {"1e300", "99999:00:00"}) {
        type(popover, text);
        QTest::keyClick(popover.customField(), Qt::Key_Return);
        EXPECT_EQ(m.state.replay().delaySeconds, 600) << text;
        ASSERT_TRUE(popover.note());
        EXPECT_EQ(*popover.note(), "Vazaro Delay set to 10:00, the length of the recording buffer.");
    }
    type(popover, "1:30");
    QTest::keyClick(popover.customField(), Qt::Key_Return);
    EXPECT_EQ(m.state.replay().delaySeconds, 90);
    EXPECT_FALSE(popover.note());
    EXPECT_EQ(m.settings().programDelaySeconds(), 30);  // the Program Delay is not touched
}

TEST(DelayPopover, TheHoldingRowShowsTheSlideAndChoosesItThroughTheModel) {
    DelayTestModel m;
    DelayPopover popover(m.state, false, {});
    HoldingThumbnail* thumbnail = popover.holdingThumbnail();
    HoldingChooserMenu* chooser = popover.holdingChooser();
    ASSERT_NE(thumbnail, nullptr);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(thumbnail->sizeHint(), QSize(48, 27));
    EXPECT_EQ(chooser->text(), "Holding slide");
    EXPECT_TRUE(popover.holdingRow()->isAncestorOf(thumbnail));
    EXPECT_TRUE(popover.holdingRow()->isAncestorOf(chooser));
    QStringList entries;
    for (QAction* action : chooser->menu()->actions())
        if (!action->isSeparator()) entries << action->text();
    EXPECT_TRUE(entries.contains(chooser->fromMedia()->text()));
    EXPECT_TRUE(entries.contains(chooser->fromFile()->text()));
    EXPECT_TRUE(entries.contains(chooser->editPlaylist()->text()));
    // Nothing in Media yet: only a file can be chosen, and the thumbnail shows its placeholder.
    EXPECT_FALSE(chooser->fromMedia()->isEnabled());
    EXPECT_TRUE(thumbnail->look().placeholder);
    EXPECT_EQ(popover.holdingRow()->toolTip().toStdString(), DelayPopoverRules::holdingHelp(std::nullopt));

    // A slide that becomes the Holding playlist's first item shows in the row at once.
    MediaAsset logo;
    logo.id = Uuid::random();
    logo.name = "Logo";
    logo.kind = MediaKind::image;
    MediaPlaylist holding;
    holding.name = "Holding";
    holding.kind = PlaylistKind::holding;
    holding.append(logo.id);
    m.state.mediaModel.mediaDocument.forceSet(MediaDocument{{logo}, {holding}});
    EXPECT_TRUE(chooser->fromMedia()->isEnabled());
    EXPECT_FALSE(thumbnail->look().placeholder);
    EXPECT_EQ(popover.holdingRow()->toolTip().toStdString(), DelayPopoverRules::holdingHelp(logo));
}

TEST(DelayPopover, IsThreeHundredTwentyWideInBothSectionsWithMinimumInTwoRows) {
    DelayTestModel m;
    DelayPopover popover(m.state, false, {});
    popover.adjustSize();
    EXPECT_EQ(popover.grab().toImage().width(), DelayPopover::width);
    ASSERT_EQ(popover.minimumGrid()->cells().size(), 6u);
    std::set<int> rows, columns;
    for (QPushButton* cell : popover.minimumGrid()->cells()) {
        rows.insert(cell->y());
        columns.insert(cell->x());
    }
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(columns.size(), 3u);
    EXPECT_EQ(popover.minimumGrid()->cells()[2]->text(), "15 s");
    popover.minimumGrid()->cells()[3]->click();
    EXPECT_EQ(m.settings().minimumSafetySeconds(), 20);

    m.state.sidebar.set(SidebarItem::replay);
    popover.adjustSize();
    EXPECT_EQ(popover.grab().toImage().width(), DelayPopover::width);
}

TEST(DelayPopover, AClockTickRedrawsOnlyTheHint) {
    DelayTestModel m;
    m.setDelay(ProgramDelayState::onAir(), 30);
    m.setCapture(CaptureState::capturing());
    DelayPopover popover(m.state, false, {});
    popover.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popover));
    QTest::keyClicks(popover.customField(), "45");
    ASSERT_TRUE(test::paintsSettle(popover));
    const int paints = popover.paints();
    const int evaluations = popover.changeHint()->binding().evaluations();
    ClocksSnapshot clocks = m.state.clocks.snapshot();
    for (int tick = 0; tick < 20; ++tick) {
        ++*clocks.liveFrame;
        ++*clocks.programFrame;
        ++*clocks.programLiveFrame;
        m.state.clocks.apply(clocks);
        QApplication::processEvents();
    }
    EXPECT_GE(popover.changeHint()->binding().evaluations(), evaluations + 20);
    EXPECT_EQ(popover.paints(), paints);
}

TEST(DelayDiskEstimateNote, InThePopoverFollowsWhatTheEstimateCountsWhileRecording) {
    DelayTestModel m;
    m.state.engine.mutate([](EngineStatus& s) {
        s.isRecording = true;
        s.disk.freeBytes = 100'000'000'000;
    });
    DelayPopover popover(m.state, true, {});
    DelayDiskEstimateNote* note = popover.diskNote();
    ASSERT_NE(note, nullptr);
    const auto estimate = [&] { return m.state.delayDiskEstimate(m.settings().programDelaySeconds()); };
    const auto key = [](const DelayDiskEstimate& e) { return e.summary + "|" + e.warning.value_or(""); };
    std::string before = key(estimate());
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"the measured write rate",
         [&] {
             DiagnosticsSnapshot d = m.state.diagnostics();
             d.diskWriteBytesPerSecond = 20'000'000;
             m.state.diagnostics.set(d);
         }},
        {"the codec", [&] { m.settings().codec.set(RecordingCodec::proRes422Proxy); }},
        {"the free space kept in reserve", [&] { m.settings().minimumFreeSpaceGB.set(99.9); }},
        {"the footage the buffer holds already",
         [&] {
             ClocksSnapshot clocks = m.state.clocks.snapshot();
             clocks.bufferHeldSeconds = 1e6;
             m.state.clocks.apply(clocks);
         }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        const DelayDiskEstimate e = estimate();
        ASSERT_NE(key(e), before);  // the change moves the estimate
        before = key(e);
        EXPECT_EQ(note->summary()->text().toStdString(), e.summary);
        EXPECT_EQ(note->advice()->isVisibleTo(note), e.warning.has_value());
        if (e.warning) EXPECT_EQ(note->advice()->text().toStdString(), *e.warning);
    }
}

TEST(DelayDiskEstimateNote, AdviceBringsAButtonIntoTheRecordingSettings) {
    DelayTestModel m;
    int opened = 0;
    std::optional<nlohmann::json> sectionWhenOpened;
    DelayDiskEstimateNote note(delayModelWatch(m.state), m.settings(), m.state,
                               [&](double seconds) { return m.state.delayDiskEstimate(seconds); }, [&] {
                                   ++opened;
                                   sectionWhenOpened = m.settings().defaults()->object("settingsSection");
                               });
    m.state.engine.mutate([](EngineStatus& s) { s.disk.freeBytes = int64_t(1) << 50; });
    EXPECT_FALSE(m.state.delayDiskEstimate(30).warning);
    EXPECT_FALSE(note.settingsButton()->isVisibleTo(&note));
    EXPECT_FALSE(note.advice()->isVisibleTo(&note));
    EXPECT_EQ(note.summary()->text().toStdString(), m.state.delayDiskEstimate(30).summary);

    m.state.engine.mutate([](EngineStatus& s) { s.disk.freeBytes = 1000; });
    const auto warning = m.state.delayDiskEstimate(30).warning;
    ASSERT_TRUE(warning);
    EXPECT_EQ(note.advice()->text().toStdString(), *warning);
    EXPECT_TRUE(note.settingsButton()->isVisibleTo(&note));
    EXPECT_EQ(note.settingsButton()->toolTip().toStdString(), DelayDiskEstimateNoteRules::buttonHelp(false));
    EXPECT_EQ(DelayDiskEstimateNoteRules::buttonHelp(false),
              "Recording Settings. Choose another drive (Record to), a smaller codec or a shorter buffer.");
    m.setCapture(CaptureState::reconnecting());
    EXPECT_EQ(note.settingsButton()->toolTip().toStdString(),
              "Recording Settings. The drive, codec and buffer change after you stop recording; until then, free up "
              "space on the drive.");

    QTest::mouseClick(note.settingsButton(), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(sectionWhenOpened, nlohmann::json("recording"));
}

}  // namespace
}  // namespace velmorant

namespace velmorant {
namespace {

QString accessibleName(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

TEST(DelayControlsAccessibility, ScreenReadersHearTheControlsByName) {
    test::DelayTestModel m;
    DelaySwitch toggle(delaySwitchFeed(m.state));
    DelayNudges nudges(m.state, m.state, m.state.settings(), m.state.alertsModel, false);
    DelayPopover popover(m.state, false, {});
    const std::pair<QWidget*, const char*> table[] = {
        {&toggle, "Program Delay"},
        {nudges.shorter(), "Shorten the delay by 5 seconds"},
        {nudges.longer(), "Lengthen the delay by 5 seconds"},
        {popover.customField(), "Custom delay"},
        {popover.setButton(), "Set custom delay"},
        {popover.minimumGrid(), "Minimum Delay presets"},
        {popover.holdingRow(), "While building"},
        {popover.secondsRow(), "Seconds"},
    };
    for (const auto& [widget, name] : table) EXPECT_EQ(accessibleName(widget).toStdString(), name);
}

TEST(DelayControlsAccessibility, EachPresetSegmentIsSpokenWithItsUnit) {
    test::DelayTestModel m;
    DelayPopover popover(m.state, false, {});
    popover.show();
    const struct {
        SegmentedControl* row;
        std::vector<std::string> spoken;
    } rows[] = {
        {popover.secondsRow(), {"10 seconds", "15 seconds", "30 seconds", "45 seconds", "60 seconds", "90 seconds"}},
        {popover.minutesRow(), {"5 minutes", "10 minutes", "15 minutes", "20 minutes", "25 minutes", "30 minutes"}},
    };
    for (const auto& [row, spoken] : rows) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(row);
        ASSERT_NE(face, nullptr);
        ASSERT_EQ(face->childCount(), int(spoken.size()));
        for (int i = 0; i < face->childCount(); ++i)
            EXPECT_EQ(face->child(i)->text(QAccessible::Name).toStdString(), spoken[size_t(i)]) << i;
    }
}

}  // namespace
}  // namespace velmorant
