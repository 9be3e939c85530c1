// The deck controls as widgets over a test model: the mode picker's write and snap-back, the
// chips following the clocks, the scrub bar's seeks and its 0.3 s hold (on a timer the test
// fires), the cue bars' Loop and Auto Play, the cue toggle's fill and hit area, the live bar's
// title, and the picture-in-picture's chip.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "ViewTestSupport.h"
#include "app/AppServices.h"
#include "app/support/FakeServices.h"
#include "program/MediaInputOptions.h"
#include "settings/AppSettings.h"
#include "ui/kit/TranslucentSurface.h"
#include "ui/mixer/ModelMonitorOutputChooser.h"
#include "ui/mixer/SoloButton.h"
#include "ui/stage/LivePiP.h"
#include "ui/stage/MediaCueBars.h"
#include "ui/stage/PreviewMonitor.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/stage/PreviewControls.h"
#include "ui/stage/ScrubHold.h"

namespace velmorant {
namespace {

using Calls = std::vector<std::string>;

/// A one-shot wait the test fires by hand.
class ManualOneShot final : public OneShotTimer {
public:
    // Keeps the function without running it, so no real time passes in a test. A second start
    // replaces the wait before it.
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override {
        delay_ = delay;
        fire_ = std::move(fire);
    }
    void stop() override { fire_ = nullptr; }
    bool isActive() const override { return bool(fire_); }
    // Moves the function out before calling it, so a callback that starts another wait does not
    // overwrite the function being run. Does nothing when no wait is pending.
    void fire() {
        if (auto f = std::move(fire_)) f();
    }
    std::chrono::milliseconds delay() const { return delay_; }

private:
    std::function<void()> fire_;
    std::chrono::milliseconds delay_{0};
};

// The hold owns the timer through its unique_ptr, and the raw pointer is for the test to look at
// and fire. The order of the members matters: timer must be initialised before hold takes it over.
struct ManualHold {
    ManualOneShot* timer = new ManualOneShot;
    ScrubHold hold{std::unique_ptr<OneShotTimer>(timer)};
};

// Changes a copy of the current snapshot, so fields set by earlier calls survive. The parameter is
// a plain function pointer, which means the lambdas passed in cannot capture.
void setClock(AppState& state, void (*change)(ClocksSnapshot&)) {
    ClocksSnapshot next = state.clocks.snapshot();
    change(next);
    state.clocks.apply(next);
}

// Imitates a mouse drag: the slider counts as held while it passes through the positions, given in
// milliseconds, and is then released.
void drag(QSlider* slider, std::initializer_list<int> millis) {
    slider->setSliderDown(true);
    for (int ms : millis) slider->setSliderPosition(ms);
    slider->setSliderDown(false);
}

TEST(ModePicker, WritesTheFocusAndShowsTheModelsValueAfterARefusal) {
    test::FakeAppState model;
    ModePicker picker(*model, *model);
    picker.resize(picker.sizeHint());
    picker.show();
    SegmentedControl* segments = picker.segments();
    // One segmented control of two segments, not loose buttons.
    EXPECT_EQ(segments->segments(), (QStringList{"Edit", "Vazaro"}));
    EXPECT_TRUE(picker.findChildren<QAbstractButton*>().isEmpty());
    EXPECT_EQ(segments->currentIndex(), 0);
    EXPECT_EQ(picker.accessibleDescription(), "Edit");
    EXPECT_EQ(picker.accessibleName(), "Mode");
    // Sends a real mouse click to the middle of a segment, so the control's own hit testing takes
    // part.
    const auto click = [segments](int index) {
        QTest::mouseClick(segments, Qt::LeftButton, {}, segments->segmentRect(index).center());
    };

    // One click changes both the deck focus and the sidebar item, and the picker's index and
    // description follow the model.
    click(1);
    EXPECT_EQ(model->deckFocus(), DeckFocus::replay);
    EXPECT_EQ(model->sidebar(), SidebarItem::replay);
    EXPECT_EQ(segments->currentIndex(), 1);
    EXPECT_EQ(picker.accessibleDescription(), "Vazaro");

    // With an archive open the model refuses Edit: the picker snaps back to Vazaro.
    ArchiveStatus archive;
    archive.name = "Tuesday";
    model->replayModel.archive.set(archive);
    // The refused click leaves the model's value as it was, so the picker cannot rely on a change
    // to correct it and has to end up on index 1 by itself.
    click(0);
    EXPECT_EQ(model->deckFocus(), DeckFocus::replay);
    EXPECT_EQ(segments->currentIndex(), 1);

    // The accessibility value follows the sidebar.
    model->replayModel.archive.set(std::nullopt);
    // No click is involved here: the picker must follow a sidebar change made elsewhere, and the
    // dashboard counts as Edit.
    model->sidebar.set(SidebarItem::dashboard);
    EXPECT_EQ(picker.accessibleDescription(), "Edit");
    EXPECT_EQ(segments->currentIndex(), 0);
}

TEST(DeckChips, FollowTheClocksAndTheScrub) {
    test::FakeAppState model;
    AppState& state = *model;
    // The chips get a function instead of a value, so they read the deck's state as it is at each
    // call.
    const DeckValuesReader deck = [&state] { return state.deckValues(); };
    HeadTimecodeChip timecode(state.clocks, state, state, state.replayModel, state, deck, false);
    EXPECT_EQ(timecode.label()->text(), "--:--:--:--");
    EXPECT_EQ(timecode.accessibleDescription(), "No position");
    // The exact timecode is left open. What counts is that the placeholder goes away and that the
    // description repeats the visible text.
    setClock(*model, [](ClocksSnapshot& c) { c.liveFrame = 1800; });
    EXPECT_NE(timecode.label()->text(), "--:--:--:--");
    EXPECT_EQ(timecode.accessibleDescription(), timecode.label()->text());

    TransportChip transport(state, state.replayModel, state, deck, false, true);
    EXPECT_EQ(transport.title()->text(), "Paused");
    EXPECT_EQ(transport.accessibleName(), "Paused");
    // One element for assistive technology: its icon and title are hidden from it.
    for (QLabel* part : transport.findChildren<QLabel*>()) {
        // Asks for the interface assistive technology would see, where a hidden part has no role
        // and reports itself invisible.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(part);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), QAccessible::NoRole) << part->text().toStdString();
        EXPECT_TRUE(face->state().invisible) << part->text().toStdString();
    }

    ManualHold scrub;
    PreviewMediaTime time(state, state.clocks, scrub.hold, false);
    MediaPlayerStatus player;
    player.duration = 90;
    model->mediaPreview.set(player);
    // 12.4 s is cut to whole seconds, 0:12, and the length of 90 s reads 1:30.
    setClock(*model, [](ClocksSnapshot& c) { c.mediaPreviewPosition = 12.4; });
    EXPECT_EQ(time.label()->text(), "0:12 / 1:30");
    // A held scrub value replaces the clock's position in both the label and the accessible name:
    // 61 s gives 1:01 although the clock still says 12.4.
    scrub.hold.set(61);
    EXPECT_EQ(time.label()->text(), "1:01 / 1:30") << "the drag wins over the player's clock";
    EXPECT_EQ(time.accessibleName(), "Preview media time 1:01 / 1:30");
    // The cue's last field is true here and false in the other cues used by these tests. It makes
    // the chip say "Still" in place of the times, even with a scrub held.
    model->mediaPreviewCue.set(MediaCue{Uuid::random(), std::nullopt, 0, "Logo", true});
    EXPECT_EQ(time.label()->text(), "Still");
}

TEST(PreviewScrubBar, SeeksOnEveryChangeAndHoldsTheDragForAWhile) {
    test::FakeAppState model;
    ManualHold scrub;
    PreviewScrubBar bar(*model, *model, model->mediaModel, model->clocks, scrub.hold,
                        std::make_unique<ModelMonitorOutputChooser>(*model, model->settings()), false);
    MediaPlayerStatus player;
    player.duration = 4;
    model->mediaPreview.set(player);
    // The slider counts in milliseconds while the player and the scrub use seconds, so 4 s gives a
    // maximum of 4000.
    EXPECT_EQ(bar.slider()->maximum(), 4000);
    // The bars over the picture have corners of 10 points (chips are capsules, cards 12).
    auto* surface = bar.findChild<HUDSurface*>();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->cornerRadius(), 10);

    // Without engines the drag still moves the scrub and the play button does nothing.
    drag(bar.slider(), {500, 1500});
    EXPECT_EQ(scrub.hold.value(), 1.5);
    QTest::mouseClick(bar.playButton(), Qt::LeftButton);

    auto services = std::make_shared<FakeServices>();
    // The services arrive after the bar was built, so the bar has to look them up when it needs
    // them and not once at construction.
    model->services.set(services);
    // Ends the wait left by the first drag. Otherwise the check below could not tell whether
    // moving the slider had started one.
    scrub.timer->stop();
    bar.slider()->setSliderDown(true);
    for (int ms : {1000, 1200, 1400}) bar.slider()->setSliderPosition(ms);
    // Each position becomes one seek, converted from milliseconds to seconds, and pressing the
    // slider adds none of its own.
    EXPECT_EQ(services->calls(), (Calls{"previewMediaSeek(1)", "previewMediaSeek(1.2)", "previewMediaSeek(1.4)"}));
    EXPECT_FALSE(scrub.timer->isActive());

    // Released: the value is held; grabbing again within the hold keeps it.
    bar.slider()->setSliderDown(false);
    ASSERT_TRUE(scrub.timer->isActive());
    EXPECT_EQ(scrub.timer->delay(), std::chrono::milliseconds(300));
    // The clock reports 0.2 s while 1.4 s is held. Following it now would make the handle jump
    // back before the seek has taken effect.
    setClock(*model, [](ClocksSnapshot& c) { c.mediaPreviewPosition = 0.2; });
    EXPECT_EQ(bar.slider()->value(), 1400) << "the player's clock has not caught up yet";
    // Grabbing the handle again must stop the wait, or it would run out in the middle of the new
    // drag and drop the value.
    bar.slider()->setSliderDown(true);
    EXPECT_FALSE(scrub.timer->isActive());
    EXPECT_EQ(scrub.hold.value(), 1.4);
    bar.slider()->setSliderDown(false);

    // After the hold the slider follows the player's clock again.
    scrub.timer->fire();
    // Firing drops the held 1.4 s, and the slider goes to the clock's 0.2 s, which is 200, without
    // waiting for another clock change.
    EXPECT_FALSE(scrub.hold.value());
    EXPECT_EQ(bar.slider()->value(), 200);
    setClock(*model, [](ClocksSnapshot& c) { c.mediaPreviewPosition = 3.0; });
    EXPECT_EQ(bar.slider()->value(), 3000);

    // Drops the seeks recorded so far, so the list compared below holds the click on the play
    // button alone.
    services->clearCalls();
    QTest::mouseClick(bar.playButton(), Qt::LeftButton);
    EXPECT_EQ(services->calls(), Calls{"previewMediaTogglePlay()"});
}

TEST(PreviewScrubBar, ShowsShortAndOverrunMediaAndSolosWhatIsCued) {
    test::FakeAppState model;
    ManualHold scrub;
    PreviewScrubBar bar(*model, *model, model->mediaModel, model->clocks, scrub.hold,
                        std::make_unique<ModelMonitorOutputChooser>(*model, model->settings()), true);
    MediaPlayerStatus player;
    model->mediaPreview.set(player);
    EXPECT_EQ(bar.slider()->maximum(), 100) << "a length of 0 gives 0 … 0.1 s";

    player.duration = 10;
    player.isPlaying = true;
    model->mediaPreview.set(player);
    // The position has run past the end of the media. The slider stops at its maximum, 10000,
    // while the description still tells the real position, 12.5 s cut to 0:12.
    setClock(*model, [](ClocksSnapshot& c) { c.mediaPreviewPosition = 12.5; });
    EXPECT_EQ(bar.slider()->value(), 10000);
    EXPECT_EQ(bar.slider()->accessibleDescription(), "0:12 of 0:10");
    EXPECT_EQ(bar.playButton()->accessibleName(), "Pause Preview");

    // NaN compares false with every bound and has no integer value, so it needs a case of its own:
    // the slider goes to 0 and the text shows dashes for the position.
    setClock(*model, [](ClocksSnapshot& c) { c.mediaPreviewPosition = std::numeric_limits<double>::quiet_NaN(); });
    EXPECT_EQ(bar.slider()->value(), 0);
    EXPECT_EQ(bar.slider()->accessibleDescription(), "--:-- of 0:10");

    EXPECT_EQ(bar.soloButton()->accessibleName(), "Solo the media in Preview");
    // Solo works before anything is cued, under a general name. Once a cue is set the button takes
    // the cue's name, and the next click switches solo off again.
    QTest::mouseClick(bar.soloButton(), Qt::LeftButton);
    EXPECT_TRUE(model->mediaModel.soloPreview());
    EXPECT_EQ(bar.soloButton()->accessibleValueText(), "On");
    model->mediaPreviewCue.set(MediaCue{Uuid::random(), std::nullopt, 0, "Opener", false});
    EXPECT_EQ(bar.soloButton()->accessibleName(), "Solo Opener");
    QTest::mouseClick(bar.soloButton(), Qt::LeftButton);
    EXPECT_FALSE(model->mediaModel.soloPreview());
}

TEST(CueToggle, FillsWithTheAccentWhenOnAndTakesClicksAnywhereInItsSquare) {
    int clicks = 0;
    CueToggle toggle(true, "repeat", "Loop", "Loop help", [&] { ++clicks; });
    EXPECT_EQ(toggle.size(), QSize(22, 18));
    EXPECT_EQ(toggle.accessibleName(), "Loop");
    EXPECT_EQ(toggle.accessibleDescription(), "On");
    // Reads the accent from the Active colour group by name, as a palette may hold another
    // highlight for windows that are not active.
    const QColor accent = toggle.palette().color(QPalette::Active, QPalette::Highlight);
    // The point (3, 9) lies half way down, near the left edge and outside the area from 6 to 15
    // where the symbol is looked for, so it shows the fill.
    QImage on = test::grabbed(toggle);
    EXPECT_TRUE(test::near(on.pixelColor(3, 9), accent)) << on.pixelColor(3, 9).name().toStdString();

    toggle.setOn(false);
    EXPECT_EQ(toggle.accessibleDescription(), "Off");
    QImage off = test::grabbed(toggle);
    // What lies behind the toggle is the window colour. Black at 0.45 leaves 0.55 of it, so a
    // channel of 200 becomes 110.
    const QColor window = toggle.palette().color(QPalette::Window);
    // Black at 0.45 over what lies behind.
    const QColor dimmed(int(window.red() * 0.55), int(window.green() * 0.55), int(window.blue() * 0.55));
    EXPECT_TRUE(test::near(off.pixelColor(3, 9), dimmed, 10)) << off.pixelColor(3, 9).name().toStdString();
    // The symbol still shows, dimmed: something light in the middle.
    bool symbol = false;
    // Searches the middle 10 × 10 pixels for any light one instead of testing a fixed point, so
    // the symbol's exact shape does not matter.
    for (int x = 6; x < 16; ++x)
        for (int y = 4; y < 14; ++y) symbol |= off.pixelColor(x, y).lightness() > 150;
    EXPECT_TRUE(symbol);

    // Includes the first and last pixels of the 22 × 18 area, so a hit area shaped to the symbol
    // would miss two of the three. The total of 3 also shows that setOn() did not run the
    // callback.
    for (QPoint at : {QPoint(0, 0), QPoint(21, 17), QPoint(11, 9)}) QTest::mouseClick(&toggle, Qt::LeftButton, {}, at);
    EXPECT_EQ(clicks, 3);
}

// A model whose switcher has two more inputs with media device IDs. The number is raised before
// use, so first is number 2, "Clip 2", and second is number 3, "Clip 3".
struct MediaInputModel {
    test::FakeAppState model;
    Uuid first = Uuid::random(), second = Uuid::random();
    MediaInputModel() {
        SwitcherState switcher = model->switcher();
        int64_t number = 1;
        for (const Uuid& id : {first, second}) {
            SwitcherInputState input;
            input.id = id;
            input.number = ++number;
            input.name = "Clip " + std::to_string(number);
            input.deviceID = {CaptureManufacturer::mock, "media:" + Uuid::random().toString()};
            switcher.inputs.push_back(input);
        }
        model->switcher.set(switcher);
    }
    // The 30 is the media's length in seconds, which the bars show as 0:30 and as a slider maximum
    // of 30000.
    SwitcherMediaCue cue(const Uuid& id, std::string name) { return {id, std::move(name), false, 30, false}; }
};

TEST(SwitcherMediaCueBar, StoresLoopAndAutoPlayAndDropsTheDragForAnotherInput) {
    MediaInputModel m;
    AppState& state = *m.model;
    SwitcherMediaCueBar bar(state, state, state, state.mediaModel, state.clocks, state.settings(),
                            m.cue(m.first, "Opener"), false);
    ASSERT_TRUE(m.model->mediaInputOptions(m.first));
    EXPECT_TRUE(bar.autoPlayToggle()->isOn()) << "no stored options: Auto Play on";
    // The click must reach the model's options for this input, and the toggle then shows what the
    // model holds.
    QTest::mouseClick(bar.autoPlayToggle(), Qt::LeftButton);
    EXPECT_FALSE(m.model->mediaInputOptions(m.first)->autoPlay);
    EXPECT_FALSE(bar.autoPlayToggle()->isOn());

    // The starting value is read from the model, so the test holds whichever default Loop has.
    const bool loops = m.model->mediaInputLoops(m.first);
    EXPECT_EQ(bar.loopToggle()->isOn(), loops);
    QTest::mouseClick(bar.loopToggle(), Qt::LeftButton);
    EXPECT_EQ(m.model->mediaInputLoops(m.first), !loops);
    // Changed elsewhere, then clicked: the click flips what the model holds.
    m.model->setMediaInputLoops(m.first, loops);
    // Suppose Loop started off. The first click turned it on and the line above turned it off
    // again, so this click must turn it on; a toggle flipping its own remembered state would turn
    // it off.
    QTest::mouseClick(bar.loopToggle(), Qt::LeftButton);
    EXPECT_EQ(m.model->mediaInputLoops(m.first), !loops);
    EXPECT_EQ(bar.loopToggle()->toolTip().toStdString(), bar.shown().loop.help);

    EXPECT_EQ(bar.slider()->accessibleName(), "Opener position");
    EXPECT_EQ(bar.slider()->maximum(), 30000);
    // While the handle is held at 12000 the time text shows the drag, 0:12, and not the clock.
    bar.slider()->setSliderDown(true);
    bar.slider()->setSliderPosition(12000);
    EXPECT_EQ(bar.scrub().value(), 12.0);
    EXPECT_EQ(bar.timeText()->text(), "0:12 / 0:30");
    bar.slider()->setSliderDown(false);

    // The same input renamed keeps the drag; another input drops it at once.
    bar.setCue(m.cue(m.first, "Opener 2"));
    EXPECT_EQ(bar.scrub().value(), 12.0);
    // Gives the clock a position other than the held 12 s, so the text after the next cue shows
    // which of the two it uses.
    setClock(*m.model, [](ClocksSnapshot& c) { c.switcherMediaPosition = 4; });
    // Another input's ID drops the drag at once, as a position in the old media means nothing in
    // the new one. The time falls back to the clock's 0:04.
    bar.setCue(m.cue(m.second, "Closer"));
    EXPECT_FALSE(bar.scrub().value());
    EXPECT_EQ(bar.timeText()->text(), "0:04 / 0:30");
    EXPECT_TRUE(bar.autoPlayToggle()->isOn()) << "the other input has no stored options";

    // The solo is recorded under the second input's ID, which shows that the button follows
    // setCue() and not the cue given at construction.
    QTest::mouseClick(bar.soloButton(), Qt::LeftButton);
    EXPECT_EQ(m.model->mediaModel.soloInputs(), std::set<Uuid>{m.second});
    EXPECT_EQ(bar.soloButton()->accessibleName(), "Solo Closer");
}

TEST(LiveMediaBar, CutsALongTitleInTheMiddleAndNamesItselfLive) {
    MediaInputModel m;
    LiveMediaBar bar(*m.model, m.cue(m.first, "A very long name for the opening titles of the show"), true);
    EXPECT_EQ(bar.accessibleName(), "A very long name for the opening titles of the show, Live");
    // The live bar reads a clock field of its own, separate from the switcherMediaPosition the
    // other cue bar uses.
    setClock(*m.model, [](ClocksSnapshot& c) { c.switcherLiveMediaPosition = 7; });
    EXPECT_EQ(bar.title()->text(), "A very long name for the opening titles of the show \u00B7 0:07 / 0:30");
    // At 380 wide the title does not fit. text() keeps the whole string and shownText() gives what
    // is drawn, so the cut is checked on the latter.
    bar.resize(380, bar.sizeHint().height());
    bar.show();
    QApplication::processEvents();
    const QString shown = bar.title()->shownText();
    EXPECT_TRUE(shown.startsWith("A ")) << shown.toStdString();
    // Cutting in the middle keeps the running time at the end readable, where a cut at the end
    // would lose it first.
    EXPECT_TRUE(shown.endsWith("0:07 / 0:30")) << shown.toStdString();
    // 0x2026 is the ellipsis character, which proves that the title was really shortened and the
    // two checks above are not met by the full text.
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();

    EXPECT_TRUE(bar.autoPlayToggle()->isOn());
    QTest::mouseClick(bar.autoPlayToggle(), Qt::LeftButton);
    EXPECT_FALSE(m.model->mediaInputOptions(m.first)->autoPlay);
    EXPECT_EQ(bar.status()->toolTip(), "Live: these controls change what goes to Program.");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(bar.status())->role(), QAccessible::NoRole)
        << "the status symbol is hidden from assistive technology";
}

TEST(LivePiP, NamesTheRecordedInputAndMarksALostSignal) {
    MediaInputModel m;
    // The recorded input and the live one are set to different inputs, so the chip's "3 Clip 3"
    // can come from the recorded one alone.
    m.model->settings().recordedInputID.set(m.second);
    SwitcherState switcher = m.model->switcher();
    switcher.liveID = m.first;
    switcher.isClocked = true;
    m.model->switcher.set(switcher);
    AppState& state = *m.model;
    LivePiP pip(state, state, state.settings(), monitorPictures(state), true, true);
    EXPECT_EQ(pip.sizeHint(), QSize(96, 54));
    EXPECT_EQ(pip.chip()->text(), "REC \u00B7 3 Clip 3");
    // A signal that has not been reported yet counts as lost: the mark shows and the accessible
    // name says so until the engine reports a lock.
    EXPECT_FALSE(pip.noSignalMark()->isHidden()) << "the signal is unknown";
    EXPECT_EQ(pip.accessibleName(), "Input picture-in-picture, no signal");
    // One element: the picture, the mark and the chip are hidden from assistive technology.
    for (QWidget* part : pip.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(part);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), QAccessible::NoRole) << part->metaObject()->className();
    }

    EngineStatus engine = m.model->engine();
    engine.signal = SignalStatus::locked(CaptureFormat{});
    // A locked signal hides the mark and takes ", no signal" off the name, without the view being
    // rebuilt.
    m.model->engine.set(engine);
    EXPECT_TRUE(pip.noSignalMark()->isHidden());
    EXPECT_EQ(pip.accessibleName(), "Input picture-in-picture");
    pip.setCompact(false);
    // Both sizes are 16:9: 96 × 54 when compact and 160 × 90 otherwise.
    EXPECT_EQ(pip.sizeHint(), QSize(160, 90));
}

}  // namespace
}  // namespace velmorant

namespace velmorant {
namespace {

TEST(PreviewMonitorControls, FollowTheMediaTheModelCues) {
    test::FakeAppState model;
    PreviewMonitor monitor(*model, false, true);
    EXPECT_NE(monitor.viewState().mode, PreviewMonitor::Mode::media);
    const MediaCue opener{Uuid::random(), std::nullopt, 0, "Opener", false};
    // Cueing alone switches the monitor to media and brings up its controls. The player has not
    // reported this asset yet, so a loading slate covers the wait.
    model->mediaPreviewCue.set(opener);
    EXPECT_EQ(monitor.viewState().mode, PreviewMonitor::Mode::media);
    EXPECT_TRUE(monitor.viewState().showsScrubBar);
    EXPECT_TRUE(monitor.viewState().showsMediaTime);
    ASSERT_TRUE(monitor.viewState().slate);
    EXPECT_EQ(monitor.viewState().slate->title, "Loading Opener\u2026");

    MediaPlayerStatus player;
    // The slate goes when the player's asset ID equals the cue's.
    player.assetID = opener.assetID;
    player.duration = 4;
    model->mediaPreview.set(player);
    EXPECT_FALSE(monitor.viewState().slate) << "the player holds the cued item";
    auto* bar = monitor.findChild<PreviewScrubBar*>("PreviewScrubBar");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->slider()->maximum(), 4000);
    EXPECT_EQ(bar->soloButton()->accessibleName(), "Solo Opener");

    // A scrub left from one item is dropped when the model cues another.
    monitor.setScrub(2.5);
    // A change of the player's status alone, even to an empty one, keeps the scrub. The new cue
    // below is what drops it.
    model->mediaPreview.set(MediaPlayerStatus{});
    EXPECT_EQ(monitor.scrub(), 2.5);
    model->mediaPreviewCue.set(MediaCue{Uuid::random(), std::nullopt, 0, "Closer", false});
    EXPECT_FALSE(monitor.scrub());
}

}  // namespace
}  // namespace velmorant
