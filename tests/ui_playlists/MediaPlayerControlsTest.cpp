// The Program media player panel: the transport and volume it drives (a recording set of
// actions), the scrubber's one seek per release, the hidden pane that ignores the clock, and the
// on-air label's colour in the light appearance.
#include "ui/playlists/MediaPlayerControls.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QToolButton>

#include "ViewTestSupport.h"
#include "ui_playlists_model/MediaStatusSamples.h"
#include "app/AppState.h"
#include "support/PaintsSettle.h"

namespace velmorant {
namespace {

/// The actions the panel took, in order.
struct ActionLog {
    // Calls without a value share one list, so a test can check their order across buttons; seeks
    // and volumes keep the numbers they were given.
    std::vector<std::string> calls;
    std::vector<double> seeks;
    std::vector<float> volumes;
    // The callbacks hold a pointer to this log, so it must outlive the panel that takes them. In
    // the fixture it does: the log is a member and each panel is a local of the test body.
    ProgramPlayerActions actions() {
        ProgramPlayerActions a;
        a.previous = [this] { calls.push_back("previous"); };
        a.next = [this] { calls.push_back("next"); };
        a.togglePlayPause = [this] { calls.push_back("toggle"); };
        a.playOnProgram = [this] { calls.push_back("playOnProgram"); };
        a.stop = [this] { calls.push_back("stop"); };
        a.seek = [this](double to) { seeks.push_back(to); };
        a.setVolume = [this](float volume) { volumes.push_back(volume); };
        a.setMuted = [this](bool muted) { calls.push_back(muted ? "mute" : "unmute"); };
        return a;
    }
};

class MediaPlayerControlsTest : public ::testing::Test {
protected:
    // Copies the current status, changes two fields and sets the whole, so the rest of the status
    // stays. Leaving out onAir puts outputWindowShowing back to false.
    void setProgram(ProgramSource source, bool onAir = false) {
        ProgramStatus program = model->program();
        program.source = source;
        program.outputWindowShowing = onAir;
        model->program.set(program);
    }
    // Moves the media position alone, as a clock tick does; the other clocks keep their values
    // from the snapshot.
    void setPosition(double seconds) {
        ClocksSnapshot next = model->clocks.snapshot();
        next.mediaPosition = seconds;
        model->clocks.apply(next);
    }
    test::FakeAppState model;
    ActionLog log;
};

TEST_F(MediaPlayerControlsTest, NothingLoadedKeepsTheVolumeInTheHeader) {
    MediaPlayerControls panel(*model, *model, *model, *model, model->clocks, *model, log.actions());
    EXPECT_EQ(panel.nameLabel()->text(), "Nothing loaded");
    // The panel is not shown in this test, so isVisible would be false for every child. isHidden
    // tells whether the child itself was hidden.
    EXPECT_TRUE(panel.controlsRow()->isHidden());
    EXPECT_EQ(panel.volumeGroup()->parentWidget(), panel.nameLabel()->parentWidget());

    model->media.set(loadedStatus());
    setProgram(ProgramSource::media);
    EXPECT_EQ(panel.nameLabel()->text(), "Opening Titles");
    EXPECT_EQ(panel.positionLabel()->text(), "Pre-Show 1/12");
    EXPECT_FALSE(panel.controlsRow()->isHidden());
    // The volume group is one widget that changes parent: beside the name while nothing is loaded,
    // in the controls row once media is there.
    EXPECT_EQ(panel.volumeGroup()->parentWidget(), panel.controlsRow());
    EXPECT_EQ(panel.playerLabel()->text(), "Program");
    EXPECT_TRUE(panel.onAirSymbol()->isHidden());
}

TEST_F(MediaPlayerControlsTest, TransportButtonsReachTheirActions) {
    model->media.set(loadedStatus());
    MediaPlayerControls panel(*model, *model, *model, *model, model->clocks, *model, log.actions());
    // Media is loaded but Program does not show it yet, so the button offers to put it there, with
    // its title beside the icon. Once the source is media, the same button toggles play and pause.
    EXPECT_EQ(panel.playButton()->text(), "Play on Program");
    EXPECT_EQ(panel.playButton()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    panel.playButton()->click();
    setProgram(ProgramSource::media);
    EXPECT_EQ(panel.playButton()->accessibleName(), "Play Media");
    panel.playButton()->click();
    // The log only records, so a click changes no status. The test has to set the playing status
    // itself before the button can read Pause.
    MediaStatus playing = loadedStatus(true);
    model->media.set(playing);
    EXPECT_EQ(panel.playButton()->text(), "Pause Media");
    EXPECT_EQ(panel.playButton()->toolButtonStyle(), Qt::ToolButtonIconOnly);
    panel.playButton()->click();
    panel.previousButton()->click();
    panel.nextButton()->click();
    panel.stopButton()->click();
    EXPECT_EQ(log.calls,
              (std::vector<std::string>{"playOnProgram", "toggle", "toggle", "previous", "next", "stop"}));
}

TEST_F(MediaPlayerControlsTest, VolumeSendsEveryMoveAndMuteFlips) {
    model->media.set(loadedStatus());
    MediaPlayerControls panel(*model, *model, *model, *model, model->clocks, *model, log.actions());
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(panel.volumeSlider());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Value), "80 percent");
    EXPECT_TRUE(log.volumes.empty()) << "showing the status sends nothing";

    // Holding the slider down stands for a drag. The slider counts in thousandths, so 700 is sent
    // as 0.7.
    panel.volumeSlider()->setSliderDown(true);
    for (int value : {700, 600, 500}) panel.volumeSlider()->setValue(value);
    MediaStatus echo = loadedStatus();
    // This is the answer to the first move, coming in after the third. Following it would pull the
    // handle from 500 back to 700.
    echo.player.volume = 0.7f;
    model->media.set(echo);
    EXPECT_EQ(panel.volumeSlider()->value(), 500) << "a status arriving while dragging leaves the handle";
    panel.volumeSlider()->setSliderDown(false);
    // Three moves give three sends, so neither the press, the late status nor the release sent one
    // of its own.
    EXPECT_EQ(log.volumes, (std::vector<float>{0.7f, 0.6f, 0.5f}));

    EXPECT_EQ(panel.muteButton()->accessibleName(), "Mute media");
    panel.muteButton()->click();
    // The button takes its state from the status, not from its own clicks: without this status the
    // second click would send mute again.
    MediaStatus muted = loadedStatus();
    muted.player.isMuted = true;
    model->media.set(muted);
    EXPECT_EQ(panel.muteButton()->accessibleName(), "Unmute media");
    EXPECT_EQ(panel.muteButton()->toolTip(), "Unmute. Media audio plays again.");
    panel.muteButton()->click();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"mute", "unmute"}));
}

TEST_F(MediaPlayerControlsTest, AScrubSeeksOnceOnRelease) {
    model->media.set(loadedStatus());
    setProgram(ProgramSource::media);
    MediaPlayerControls panel(*model, *model, *model, *model, model->clocks, *model, log.actions());
    auto* scrubber = panel.scrubber();
    EXPECT_EQ(scrubber->rangeSeconds(), 95);

    scrubber->setSliderDown(true);
    // The slider holds whole ticks, so seconds are scaled first. Of the three values only the
    // last, 30, may become a seek.
    for (double seconds : {10.0, 50.0, 30.0}) scrubber->setValue(int(seconds * MediaProgramScrubber::ticksPerSecond));
    setPosition(4);
    EXPECT_EQ(scrubber->shownSeconds(), 30) << "the clock does not move a held scrub";
    EXPECT_TRUE(log.seeks.empty());
    scrubber->setSliderDown(false);
    EXPECT_EQ(log.seeks, (std::vector<double>{30}));
    // The held value is cleared on release, which lets the clock move the handle again.
    EXPECT_EQ(scrubber->scrub(), std::nullopt);

    scrubber->setSliderDown(true);
    scrubber->setSliderDown(false);
    EXPECT_EQ(log.seeks.size(), 1u) << "a release without a value does not seek";

    scrubber->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(log.seeks.size(), 2u) << "a key step seeks at once";

    MediaStatus empty = loadedStatus();
    // With no length the range falls back to one second rather than zero, while the text still
    // shows the true 0:00.
    empty.player.duration = 0;
    model->media.set(empty);
    EXPECT_EQ(scrubber->rangeSeconds(), 1);
    EXPECT_TRUE(panel.timeText()->text().endsWith(" / 0:00"));

    MediaStatus hour = loadedStatus();
    // 3725 s is 1 h, 2 min and 5 s. The position of 5000 s, or 1:23:20, lies past that end and is
    // shown as it is; the range stays with the duration.
    hour.player.duration = 3725;
    model->media.set(hour);
    setPosition(5000);
    EXPECT_EQ(panel.timeText()->text(), "1:23:20 / 1:02:05");
    EXPECT_EQ(scrubber->rangeSeconds(), 3725) << "a late position does not widen the range";
}

TEST(MediaProgramScrubberModel, WithoutServicesNothingSeeksAndTheScrubClears) {
    test::FakeAppState model;
    // Takes the seek made for a model without services instead of the recording one. The scrub
    // must clear on release even though no seek comes of it.
    MediaProgramScrubber scrubber(model->clocks, ProgramPlayerActions::forModel(*model).seek);
    scrubber.setDuration(60);
    scrubber.setSliderDown(true);
    scrubber.setValue(20 * MediaProgramScrubber::ticksPerSecond);
    EXPECT_EQ(scrubber.scrub(), 20);
    scrubber.setSliderDown(false);
    EXPECT_EQ(scrubber.scrub(), std::nullopt);
}

TEST_F(MediaPlayerControlsTest, AHiddenPaneIgnoresTheClockAndATickRepaintsOnlyTheClockedViews) {
    model->media.set(loadedStatus());
    setProgram(ProgramSource::media);
    MediaPlayerControls panel(*model, *model, *model, *model, model->clocks, *model, log.actions());
    panel.resize(520, 90);
    panel.show();
    setPosition(12);
    QApplication::processEvents();
    EXPECT_EQ(panel.timeText()->text(), "0:12 / 1:35");

    panel.setActive(false);
    QApplication::processEvents();
    EXPECT_EQ(panel.timeText()->text(), "0:00 / 1:35");
    EXPECT_EQ(panel.scrubber()->value(), 0);
    // Folding the pane away has itself caused repaints. They must be done before the counts are
    // read, or the loop below would seem to have painted.
    ASSERT_TRUE(test::paintsSettle(panel));
    const int timePaints = panel.timeText()->paintCount(), scrubPaints = panel.scrubber()->paintCount();
    // Events run after each tick, so a repaint asked for by any of them would be counted here.
    for (int i = 0; i < 100; ++i) {
        setPosition(13 + i);
        QApplication::processEvents();
    }
    EXPECT_EQ(panel.timeText()->paintCount(), timePaints);
    EXPECT_EQ(panel.scrubber()->paintCount(), scrubPaints);

    panel.setActive(true);
    QApplication::processEvents();
    // Back in use, the panel reads the clock at once: the last tick was 13 + 99 = 112 s, or 1:52,
    // though the media is 95 s long.
    EXPECT_EQ(panel.timeText()->text(), "1:52 / 1:35");
    const int layouts = panel.layoutCount();
    const int namePaints = panel.timeText()->paintCount();
    setPosition(20);
    QApplication::processEvents();
    EXPECT_GT(panel.timeText()->paintCount(), namePaints);
    EXPECT_EQ(panel.layoutCount(), layouts) << "a tick lays nothing out again";
}

TEST_F(MediaPlayerControlsTest, OnAirLabelUsesTheFixedRedInTheLightAppearance) {
    model->media.set(loadedStatus());
    setProgram(ProgramSource::media, true);
    MediaPlayerControls panel(*model, *model, *model, *model, model->clocks, *model, log.actions());
    // Sets the light colours by hand, so the result does not hang on the appearance of the machine
    // that runs the test.
    QPalette light = panel.palette();
    light.setColor(QPalette::Window, Qt::white);
    light.setColor(QPalette::WindowText, Qt::black);
    panel.setPalette(light);
    EXPECT_EQ(panel.playerLabel()->text(), "On Air");
    EXPECT_FALSE(panel.onAirSymbol()->isHidden());
    const QImage image = test::grabbed(*panel.playerLabel());
    bool found = false;
    // One matching pixel is enough, and both loops stop at it. Smoothed glyph edges blend with the
    // background, hence a tolerance and no fixed position.
    for (int y = 0; y < image.height() && !found; ++y)
        for (int x = 0; x < image.width() && !found; ++x) found = test::near(image.pixelColor(x, y), QColor(192, 0, 19), 12);
    EXPECT_TRUE(found) << "no pixel of the on-air red in the label";
}

}  // namespace
}  // namespace velmorant
