// The input and Program meters panel: its rules as tables, then the widget over a test model
// (mute, solo, listen, help, menus, accessibility, repaints) and, end to end, the real meter
// engine and strip processing feeding the bars.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include "ViewTestSupport.h"
#include "audio/AudioDevices.h"
#include "audio/AudioMeterEngine.h"
#include "audio/AudioStripProcessor.h"
#include "audio/support/FakeAudioOutputDirectory.h"
#include "settings/AppSettings.h"
#include "ui/kit/model/Theme.h"
#include "ui/mixer/AudioMetersPanel.h"
#include "ui/mixer/AudioMixerView.h"
#include "ui/mixer/LevelMeterView.h"
#include "ui/mixer/MeterPainting.h"
#include "ui/mixer/MeterRefresh.h"
#include "ui/mixer/model/MixerMeterRules.h"
#include "ui/mixer/MixerMeterView.h"
#include "ui/mixer/SoloButton.h"
#include "support/PaintsSettle.h"

using namespace velmorant;

namespace {

// Delivers posted events, then lets the event loop handle what is pending, so that changes a
// widget has put off take effect before the test looks at it.
void flush() {
    QApplication::sendPostedEvents();
    QApplication::processEvents();
}

// A panel over a test model, built but not shown; tests of focus, pixels or visibility call show
// first. The state is declared before the panel and so is destroyed after it, which matters
// because the panel is built on that state.
struct PanelTest : testing::Test {
    test::FakeAppState state;
    std::unique_ptr<AudioMetersPanel> panel;
    PanelTest() {
        panel = std::make_unique<AudioMetersPanel>(*state, true);
        // A fixed size keeps the layout under the pixel checks the same from run to run.
        panel->resize(140, 220);
    }
    // Shows the panel and waits until it is exposed and its painting has settled, so that later
    // paint counts and grabs don't pick up start-up work. The fatal checks end just this helper,
    // not the test that called it.
    void show() {
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        flush();
        ASSERT_TRUE(test::paintsSettle(*panel));
    }
    // Drives one meter refresh by hand instead of waiting for the timer, then flushes so that the
    // repaint it asked for takes place.
    void tick() {
        MeterRefresh::of(panel.get())->tickNow(MeterRefresh::levelMeterPeriodMs);
        flush();
    }
    /// A point of the mute toggle's face beside its symbol.
    QPoint muteCentre() const { return panel->muteToggle()->geometry().topLeft() + QPoint(3, 10); }
};

TEST_F(PanelTest, MutingProgramTurnsLabelAndToggleRedAndKeepsFocus) {
    show();
    panel->muteToggle()->setFocus();
    flush();
    ASSERT_TRUE(panel->muteToggle()->hasFocus());
    EXPECT_EQ(panel->muteToggle()->accessibleName(), "Mute Program audio");
    // Taken before the click as a contrast: without it, a toggle that is red from the start would
    // pass the check below.
    EXPECT_FALSE(test::near(panel->grab().toImage().pixelColor(muteCentre()), Theme::destructive(), 30));

    QTest::mouseClick(panel->muteToggle(), Qt::LeftButton);
    flush();
    ASSERT_TRUE(state->delayEditsModel.programMuted());
    EXPECT_EQ(panel->programLabel()->palette().color(QPalette::WindowText), Theme::destructive());
    EXPECT_EQ(panel->muteToggle()->text(), "Unmute Program");
    EXPECT_EQ(panel->muteToggle()->toolTip(), "Program audio is muted on every output. Click to unmute.");
    EXPECT_EQ(panel->muteToggle()->accessibleName(), "Unmute Program audio");
    EXPECT_TRUE(panel->muteToggle()->isChecked());
    const QImage muted = panel->grab().toImage();
    // Painted pixels are compared within a tolerance, whereas the palette colour of the label
    // above has to match exactly.
    EXPECT_TRUE(test::near(muted.pixelColor(muteCentre()), Theme::destructive(), 30))
        << muted.pixelColor(muteCentre()).name().toStdString();
    EXPECT_TRUE(panel->muteToggle()->hasFocus());

    // Unmutes through the model rather than the button, so the label and toggle have to follow a
    // change made elsewhere, with the focus left in place.
    state->delayEditsModel.programMuted.set(false);
    flush();
    EXPECT_EQ(panel->muteToggle()->accessibleName(), "Mute Program audio");
    EXPECT_NE(panel->programLabel()->palette().color(QPalette::WindowText), Theme::destructive());
    EXPECT_TRUE(panel->muteToggle()->hasFocus());
}

TEST_F(PanelTest, SoloReplacesTheListenToggleUntilCleared) {
    show();
    // Turned on first, so that the end of the test can tell a toggle that returns unchanged from
    // one that was reset.
    state->settings().monitorLive.set(true);
    flush();
    EXPECT_TRUE(panel->listenToggle()->isVisible());
    EXPECT_TRUE(panel->listenToggle()->isChecked());
    EXPECT_EQ(panel->listenToggle()->toolTip().toStdString(),
              "Listen to Program on this computer's output (right-click to choose where). Viewers hear Program "
              "whether or not this is on.");

    SwitcherInputState input;
    input.id = Uuid::random();
    input.number = 2;
    input.name = "Camera 2";
    // A solo refers to its input by id, so the switcher is given that input before it is soloed.
    state->switcher.mutate([&](SwitcherState& switcher) {
        switcher.isClocked = true;
        switcher.inputs.push_back(input);
    });
    state->mediaModel.soloInputs.set({input.id});
    flush();
    ASSERT_TRUE(state->soloActive());
    EXPECT_FALSE(panel->listenToggle()->isVisible());
    ASSERT_TRUE(panel->soloButton()->isVisible());
    EXPECT_EQ(panel->soloButton()->accessibleName().toStdString(), "Solo: " + state->soloDescription());
    const QImage image = panel->grab().toImage();
    // Three pixels in from the corner, where the button's own colour is expected.
    const QPoint corner = panel->soloButton()->geometry().topLeft() + QPoint(3, 3);
    EXPECT_TRUE(test::near(image.pixelColor(corner), SoloButton::colour(), 30))
        << image.pixelColor(corner).name().toStdString();

    // One click on the solo button clears the solo. The listen setting is left alone on the way,
    // as the checked toggle below shows.
    QTest::mouseClick(panel->soloButton(), Qt::LeftButton);
    flush();
    EXPECT_FALSE(state->soloActive());
    EXPECT_TRUE(panel->listenToggle()->isVisible());
    EXPECT_FALSE(panel->soloButton()->isVisible());
    EXPECT_TRUE(panel->listenToggle()->isChecked()) << "the listen toggle returns as it was";

    QTest::mouseClick(panel->listenToggle(), Qt::LeftButton);
    EXPECT_FALSE(state->settings().monitorLive());
}

TEST_F(PanelTest, HelpMenuAndAccessibility) {
    EXPECT_EQ(panel->toolTip(), "Input audio level.");
    state->settings().programDelaySeconds.set(30);
    state->settings().programDelayEnabled.set(true);
    // Read straight after the settings change, with no flush in between: the help has to be up to
    // date at once.
    EXPECT_EQ(panel->toolTip(), "Input audio level, before the delay. Viewers hear this 30 s later.");

    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(panel.get());
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->text(QAccessible::Name), "Input audio level");
    EXPECT_EQ(element->text(QAccessible::Value), "No audio");
    EXPECT_GT(element->childCount(), 0) << "it contains its children";
    QAccessibleInterface* program = QAccessible::queryAccessibleInterface(panel->programMeter());
    EXPECT_EQ(program->text(QAccessible::Name), "Program audio level");
    // The Program meter is a leaf for assistive technology, in contrast to the panel, which
    // exposes its children.
    EXPECT_EQ(program->childCount(), 0);
    EXPECT_EQ(panel->programMeter()->toolTip(), AudioMetersPanel::programMeterHelp);

    // No signal yet and the default of 8 channels: two bars; "Show All Channels" shows eight.
    EXPECT_EQ(panel->visibleChannels(), 2);
    auto menu = panel->makeMenu();
    ASSERT_EQ(menu->actions().size(), 1);
    QAction* all = menu->actions().front();
    EXPECT_EQ(all->text(), "Show All Channels");
    EXPECT_FALSE(all->isChecked());
    // Triggering the action flips showAll on the panel, and a menu made afterwards starts out
    // checked.
    all->trigger();
    EXPECT_TRUE(panel->showAll());
    EXPECT_EQ(panel->visibleChannels(), 8);
    EXPECT_TRUE(panel->makeMenu()->actions().front()->isChecked());
    // With Show All Channels still on, a channel count of 0 leaves one bar, not none.
    state->settings().meterChannelCount.set(0);
    EXPECT_EQ(panel->visibleChannels(), 1);
    EXPECT_TRUE(panel->makeListenMenu()->isEmpty()) << "no output list was given";
}

TEST_F(PanelTest, TheColumnCaptionsAreHiddenFromAssistiveTechnology) {
    show();  // a widget off screen reads as invisible whatever it is
    for (QLabel* caption : {panel->programLabel(), panel->inputLabel()}) {
        ASSERT_TRUE(caption->isVisible());
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(caption);
        ASSERT_NE(element, nullptr);
        // The caption is on screen, as just checked, so its invisible state can't be put down to a
        // hidden widget.
        EXPECT_TRUE(element->state().invisible) << caption->text().toStdString();
    }
}

TEST_F(PanelTest, TheHeadphoneControlNamesAndChoosesTheSystemsOutputs) {
    auto directory = std::make_shared<test::FakeAudioOutputDirectory>();
    // This becomes the system default, the device that Program is heard on when no choice is
    // stored.
    directory->defaultDevice = directory->add("desk", "Desk Speakers");
    directory->add("phones", "Studio Phones");
    const auto devices = std::make_shared<AudioDevices>(directory);
    AudioMixerView::setSystemOutputs(devices);
    state->settings().monitorOutputDeviceUID.set(std::optional<std::string>("phones"));
    // As the stage monitors make it: no outputs handed in, the application's list is used.
    AudioMetersPanel deck(*state, true);
    // Reads the tooltip afresh on each call, so the checks below follow one and the same panel
    // through its updates.
    const auto help = [&] { return deck.listenToggle()->toolTip().toStdString(); };
    const auto suffix = std::string(" (right-click to choose where). Viewers hear Program whether or not this is on.");
    EXPECT_EQ(help(), "Listen to Program on Studio Phones" + suffix);

    auto menu = deck.makeListenMenu();
    ASSERT_FALSE(menu->isEmpty());
    // The first entry stands for the system default and names the device behind it. Choosing it
    // clears the stored device instead of storing "desk", so the choice keeps following the
    // default.
    QAction* computer = menu->actions().front();
    EXPECT_TRUE(computer->text().contains("Desk Speakers")) << computer->text().toStdString();
    computer->trigger();
    EXPECT_EQ(state->settings().monitorOutputDeviceUID(), std::nullopt);
    EXPECT_EQ(help(), "Listen to Program on Desk Speakers" + suffix) << "follows the chosen device";

    state->settings().monitorOutputDeviceUID.set(std::optional<std::string>("phones"));
    EXPECT_EQ(help(), "Listen to Program on Studio Phones" + suffix);
    // The stored choice is "phones", and with that device gone the help names the default. The
    // list changes first and is announced after that, so a listener that reads it on the
    // announcement finds the device missing.
    directory->unplug("phones");
    directory->announceChange();
    EXPECT_EQ(help(), "Listen to Program on Desk Speakers" + suffix) << "follows the device list";
    // The output list is set on the class, not on one panel, so it is cleared here to keep it out
    // of later tests.
    AudioMixerView::setSystemOutputs(nullptr);
}

TEST_F(PanelTest, LevelUpdatesRepaintTheBarsNotThePanel) {
    show();
    // Counting starts after show has let the painting settle; leftover first paints would
    // otherwise be added to the difference.
    const int panelPaints = panel->paintCount();
    auto* input = dynamic_cast<LevelMeterView*>(panel->inputMeter());
    ASSERT_NE(input, nullptr);
    const int meterPaints = input->paintCount();
    for (int i = 0; i < 4; ++i) {
        // The first value rises by 1 per pass, from −40 to −37, so there is something new to draw
        // at each tick.
        state->meters.store()->publish(std::vector<ChannelLevel>(2, {-40.0f + float(i), -50, -30, false}), 0);
        tick();
    }
    // Exactly one paint per tick: fewer would mean a level that was not drawn, more a wasted
    // repaint.
    EXPECT_EQ(input->paintCount(), meterPaints + 4);
    EXPECT_EQ(panel->paintCount(), panelPaints);
}

/// A stereo 16-bit tone whose samples peak at `db` dBFS on both channels.
CaptureAudioPacket tone(double db, int64_t frames) {
    // Samples are interleaved, two of 16 bits per frame, so 4800 frames take 19200 bytes. The
    // packet shares ownership of the buffer, which keeps the samples alive after this function
    // returns.
    auto bytes = std::make_shared<std::vector<uint8_t>>(size_t(frames) * 2 * sizeof(int16_t));
    auto* samples = reinterpret_cast<int16_t*>(bytes->data());
    // Full scale is 32768, so −30 dB gives about 1036. db has to stay below 0, as 32768 itself
    // doesn't fit in int16_t.
    const double amplitude = 32768.0 * std::pow(10.0, db / 20);
    for (int64_t i = 0; i < frames; ++i) {
        // A 1 kHz tone at 48 kHz has 48 samples per cycle, and the quarter-cycle phase puts the
        // crest right on sample 0 and again on 48. The highest sample therefore equals the
        // amplitude, apart from rounding.
        const auto sample = int16_t(std::lround(amplitude * std::sin(2 * M_PI * 1000 * double(i) / 48000 + M_PI / 2)));
        samples[2 * i] = samples[2 * i + 1] = sample;
    }
    CaptureAudioPacket packet;
    packet.data = bytes;
    // Has to agree with the buffer above: sample rate, two channels, 16 bits.
    packet.format = {48000, 2, 16};
    packet.frameCount = frames;
    return packet;
}

TEST_F(PanelTest, RealEnginesFillTheBarsToTheirLevels) {
    // The capture meter engine writes the panel's input store; its tone peaks at −30 dBFS.
    TestHostClock clock;
    AudioMeterEngine engine{clock};
    // Attached before the tone is processed, so the readings go to the store that the panel draws
    // from.
    engine.setOutput(state->meters.store());
    engine.reset(2);
    engine.process(tone(-30, 4800));
    show();
    tick();
    auto* input = dynamic_cast<LevelMeterView*>(panel->inputMeter());
    ASSERT_NE(input, nullptr);
    ASSERT_EQ(input->drawnLevels().size(), 2u);
    // Rounding the amplitude of about 1036.2 to a whole sample value shifts the peak by roughly
    // 0.002 dB, well within the tolerance.
    EXPECT_NEAR(input->drawnLevels()[0].peak, -30, 0.05);

    const QImage image = panel->grab().toImage();
    const QRectF well = input->channelRect(0);
    // The channel's rectangle is in the meter's coordinates but the image is of the panel, so the
    // meter's offset is added.
    const QPointF origin = input->mapTo(panel.get(), QPoint(0, 0));
    const double x = origin.x() + well.center().x();
    // A peak of −30 dBFS fills the bar to its middle: three pixels below that line are lit, three
    // pixels above are not.
    const double middle = origin.y() + well.top() + well.height() / 2;
    EXPECT_TRUE(test::near(image.pixelColor(int(x), int(middle + 3)), meterGreen(), 60))
        << image.pixelColor(int(x), int(middle + 3)).name().toStdString();
    EXPECT_FALSE(test::near(image.pixelColor(int(x), int(middle - 3)), meterGreen(), 60))
        << image.pixelColor(int(x), int(middle - 3)).name().toStdString();

    // A strip's processing of a −20 dBFS sine fills a mixer meter to two thirds.
    AudioStripProcessor strip{clock};
    std::vector<float> block(2 * 4800);
    // An amplitude of 0.1 is −20 dBFS; left and right are interleaved and equal.
    for (size_t i = 0; i < block.size() / 2; ++i)
        block[2 * i] = block[2 * i + 1] = float(0.1 * std::sin(2 * M_PI * 1000 * double(i) / 48000 + M_PI / 2));
    strip.process(block, SwitcherAudioSetting{});
    // Taken once after processing and used for both the drawn and the asserted reading, so the
    // time that passes between them plays no part.
    const double now = HostTime::toSeconds(clock.now());
    // The callback refers to strip and now, which are declared earlier and so outlive the meter.
    MixerMeterView meter{[&] { return strip.meters()->pre.reading(now); }, true, "Camera 1"};
    meter.setBackground(Qt::black);
    meter.resize(10, 120);
    meter.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&meter));
    MeterRefresh::of(&meter)->tickNow(MeterRefresh::mixerMeterPeriodMs);
    flush();
    EXPECT_NEAR(strip.meters()->pre.reading(now).left, 0.1, 0.002);
    const QImage bars = meter.grab().toImage();
    const auto heard = MixerMeterRules::bandGradient(true);
    // Two thirds of the 120-pixel height is 80, so the top of the bar lies at y = 40. Row 43 is
    // just inside and shows the lit colour; row 37 is just outside and matches neither of the two
    // colours it is compared with.
    EXPECT_TRUE(test::near(bars.pixelColor(2, 43), heard.colors[2], 12)) << bars.pixelColor(2, 43).name().toStdString();
    EXPECT_FALSE(test::near(bars.pixelColor(2, 37), heard.colors[4], 40));
    EXPECT_FALSE(test::near(bars.pixelColor(2, 37), heard.colors[2], 12));

    // Muting Program turns "PGM" red.
    state->delayEditsModel.programMuted.set(true);
    // No flush comes before this check, so the label has to follow the model at once.
    EXPECT_EQ(panel->programLabel()->palette().color(QPalette::WindowText), Theme::destructive());
    EXPECT_EQ(panel->programLabel()->text(), "PGM");
}

}  // namespace
