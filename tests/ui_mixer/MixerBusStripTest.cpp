// The mixer's bus and headphones strips over a test model and a fake device list, where the output menus, mutes, levels and the headphone controls
// reach the model and the stored settings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "MixerTestSupport.h"
#include "ViewTestSupport.h"
#include "app/AppState.h"
#include "audio/AudioDevices.h"
#include "audio/AudioMixerSettings.h"
#include "audio/MeterLevelStore.h"
#include "audio/support/FakeAudioOutputDirectory.h"
#include "settings/AppSettings.h"
#include "ui/kit/model/Theme.h"
#include "ui/mixer/MixerBusStrip.h"
#include "ui/mixer/MixerControls.h"
#include "ui/mixer/MixerInputStrip.h"
#include "ui/mixer/MixerMeterView.h"
#include "ui/mixer/SoloButton.h"
#include "ui/mixer/model/MixerBusReading.h"

using namespace velmorant;

namespace {

// The menus are filled by hand and the callbacks only count, so no popup or other view has to
// open.
struct MixerBusStripTest : testing::Test {
    test::FakeAppState state;
    // The list behind the devices object, kept here as well so that a test can plug and unplug. It
    // is declared first because the next member is built from it.
    std::shared_ptr<test::FakeAudioOutputDirectory> directory = std::make_shared<test::FakeAudioOutputDirectory>();
    std::shared_ptr<AudioDevices> devices = std::make_shared<AudioDevices>(directory);
    int settingsOpened = 0;
    int collapsed = 0;

    MixerBusStripTest() {
        // The built-in output is also the system default, the device named as the fallback when a
        // chosen one is missing.
        directory->defaultDevice = directory->add("builtin", "Built-in Output");
        directory->add("usb", "USB Speakers");
    }
    // Each call builds a new strip over the same state. Its callbacks hold the fixture, so a strip
    // must not outlive it.
    std::unique_ptr<MixerBusStrip> strip(AudioBus bus, bool compact = false) {
        return std::make_unique<MixerBusStrip>(
            *state, state->settings(), state->delayEditsModel,
            [this, bus] { return MixerBusReading::reading(bus, *state); }, bus, compact, devices,
            [this] { ++collapsed; }, [this] { ++settingsOpened; });
    }
    // Reads the settings afresh on each call, so an expectation sees the latest write.
    AudioMixerSettings mixer() { return state->settings().audioMixer(); }
    static QStringList texts(QMenu& menu) {
        QStringList out;
        for (QAction* action : menu.actions()) out << (action->isSeparator() ? "—" : action->text());
        return out;
    }
    // Matches the whole text and returns null when nothing fits. The chosen device carries a check
    // mark in its text, so its plain name does not find it.
    static QAction* item(QMenu& menu, const QString& text) {
        for (QAction* action : menu.actions())
            if (action->text() == text) return action;
        return nullptr;
    }
};

TEST_F(MixerBusStripTest, ChoosingNoOutputKeepsLevelAndMute) {
    AudioBusOutput playing;
    playing.gainDB = -6, playing.muted = true, playing.deviceUID = "usb";
    // Stored before the strip is built, so the first look at the label shows that the strip reads
    // the existing setting.
    state->setBusOutput(AudioBus::b, playing);
    auto b = strip(AudioBus::b);
    EXPECT_EQ(b->destinationLabel()->text(), "USB Speakers");
    // Filled directly, as the menu is never opened here.
    b->fillOutputMenu();
    QMenu& menu = *b->outputButton()->menu();
    EXPECT_EQ(texts(menu), (QStringList{"No Output", "—", "Built-in Output", "✓ USB Speakers"}));

    item(menu, "No Output")->trigger();
    // Compares the whole output: only the device is gone, while -6 dB and the mute stay. Writing a
    // fresh output here would bring the bus back unmuted at another level.
    EXPECT_EQ(mixer().busB, (AudioBusOutput{-6, true, std::nullopt}));
    EXPECT_EQ(b->destinationLabel()->text(), "No output");
    // A mute takes precedence over the level in the read-out.
    EXPECT_EQ(b->levelLabel()->text(), "MUTED");

    // Filled again after the change, because the entries and the check mark reflect the moment of
    // filling.
    b->fillOutputMenu();
    item(menu, "Built-in Output")->trigger();
    EXPECT_EQ(mixer().busB, (AudioBusOutput{-6, true, "builtin"}));
}

TEST_F(MixerBusStripTest, AnUnpluggedDeviceReadsNotConnectedAndIsCheckedNowhere) {
    AudioBusOutput playing;
    playing.deviceUID = "usb";
    state->setBusOutput(AudioBus::a, playing);
    auto a = strip(AudioBus::a);
    directory->unplug("usb");
    // Unplugging changes only the list; the strip hears of it through this announcement.
    directory->announceChange();
    EXPECT_EQ(a->destinationLabel()->text(), "Not connected");
    a->fillOutputMenu();
    for (const QString& text : texts(*a->outputButton()->menu())) EXPECT_FALSE(text.contains("✓")) << text.toStdString();
    EXPECT_EQ(mixer().busA.deviceUID, "usb") << "the stored choice stays until another is made";

    // The same identifier returns, and since the stored choice was never cleared the strip picks
    // it up without a click.
    directory->add("usb", "USB Speakers");
    directory->announceChange();
    EXPECT_EQ(a->destinationLabel()->text(), "USB Speakers") << "the device came back";
}

TEST_F(MixerBusStripTest, MasterLinksToSettingsAndMutesProgram) {
    auto master = strip(AudioBus::master);
    EXPECT_EQ(master->outputButton(), nullptr) << "the master has no output menu";
    ASSERT_NE(master->settingsLink(), nullptr);
    EXPECT_EQ(test::element(*master->settingsLink())->text(QAccessible::Name), "Audio settings");
    master->settingsLink()->click();
    EXPECT_EQ(settingsOpened, 1);
    // The link acts as a plain button: a click opens the settings and leaves no lit state behind.
    EXPECT_FALSE(master->settingsLink()->isOn());
    EXPECT_EQ(master->destinationLabel()->text(), "Program");

    // On the master the button mutes Program itself, through the delay edits model, and not an
    // output of one bus.
    master->muteButton()->click();
    EXPECT_TRUE(state->delayEditsModel.programMuted());
    EXPECT_EQ(master->levelLabel()->text(), "MUTED");
    EXPECT_FALSE(master->meter()->heard()) << "the unheard colours";
    EXPECT_EQ(master->muteButton()->toolTip(), "Program is MUTED on every output. Click to unmute.");
    master->muteButton()->click();
    EXPECT_FALSE(state->delayEditsModel.programMuted());
    EXPECT_TRUE(master->meter()->heard());

    // The level is Program's: the fader writes it and the read-out follows.
    master->setLevel(-12);
    // The master's level has its own setting, apart from the outputs of the buses.
    EXPECT_EQ(mixer().masterDB, -12);
    EXPECT_EQ(master->levelLabel()->text(), "−12 dB");
    EXPECT_EQ(test::element(*master)->text(QAccessible::Name), "Master");
}

TEST_F(MixerBusStripTest, BusMuteFaderAndMenuKeepTheRestOfTheOutput) {
    AudioBusOutput playing;
    playing.gainDB = -3, playing.deviceUID = "usb";
    state->setBusOutput(AudioBus::a, playing);
    auto a = strip(AudioBus::a);
    a->resize(86, 300);
    a->muteButton()->click();
    // Level and device come back as they were set; the click changed just the mute.
    EXPECT_EQ(mixer().busA, (AudioBusOutput{-3, true, "usb"}));
    EXPECT_EQ(a->muteButton()->toolTip(), "Bus A is muted. Click to unmute.");

    // Dragging the fader far down stops at the floor.
    MixerFaderView& fader = *a->fader();
    fader.resize(30, 200);
    // Twice the height of the fader, so the level runs from -3 to the floor of -60 and stops
    // there.
    test::drag(fader, {15, 100}, {0, 400});
    EXPECT_EQ(mixer().busA, (AudioBusOutput{-60, true, "usb"}));
    // The level has just changed, yet the read-out keeps saying that the bus is muted.
    EXPECT_EQ(a->levelLabel()->text(), "MUTED");

    QMenu* menu = a->contextMenu();
    EXPECT_EQ(texts(*menu), (QStringList{"Collapse Strip", "Reset Level to 0 dB"}));
    item(*menu, "Reset Level to 0 dB")->trigger();
    // The reset concerns the level only. It must not unmute the bus, which would send it to the
    // device at full level.
    EXPECT_EQ(mixer().busA, (AudioBusOutput{0, true, "usb"}));
    item(*menu, "Collapse Strip")->trigger();
    EXPECT_EQ(collapsed, 1);
}

TEST_F(MixerBusStripTest, CompactStripsDropTheDestinationOutputAndSpacer) {
    auto a = strip(AudioBus::a, true);
    EXPECT_EQ(a->width(), 72);
    // isHidden() reports an explicit hide. The strip itself is never shown, so isVisible() would
    // be false for these in either layout.
    EXPECT_TRUE(a->destinationLabel()->isHidden());
    EXPECT_TRUE(a->outputButton()->isHidden());
    // Switched on the same strip, so the parts must have been hidden and not left out when it was
    // built.
    a->setCompact(false);
    EXPECT_EQ(a->width(), 86);
    EXPECT_FALSE(a->destinationLabel()->isHidden());
    EXPECT_FALSE(a->outputButton()->isHidden());
}

struct MixerMonitorStripTest : MixerBusStripTest {
    const Uuid cam = Uuid::random();

    // Hides the base fixture's function of the same name, so in these tests strip() means the
    // headphones strip.
    std::unique_ptr<MixerMonitorStrip> strip(bool compact = false) {
        return std::make_unique<MixerMonitorStrip>(*state, state->settings(), *state, *state, *state, state->mediaModel,
                                                   compact, devices);
    }
    // The soloed id must also be an input of the switcher, so the state is set first and the solo
    // after it. It can be called with a strip already open, which then has to follow.
    void solo() {
        SwitcherState shown;
        SwitcherInputState input;
        input.id = cam, input.name = "Cam 2", input.number = 2;
        shown.inputs.push_back(input);
        shown.isClocked = true;
        state->switcher.set(shown);
        state->mediaModel.soloInputs.set({cam});
    }
};

TEST_F(MixerMonitorStripTest, VolumeShownAtTheClampAndWrittenByTheKnob) {
    auto headphones = strip();
    EXPECT_EQ(headphones->volumeLabel()->text(), "80 %");
    // The label holds the stored volume to 0 to 100 %. Not-a-number fails each comparison, so it
    // would slip through a simple clamp; it must read as 0 %.
    for (const auto& [stored, shown] : {std::pair{0.0, "0 %"}, std::pair{1.5, "100 %"},
                                        std::pair{std::numeric_limits<double>::quiet_NaN(), "0 %"}}) {
        state->settings().monitorVolume.set(stored);
        EXPECT_EQ(headphones->volumeLabel()->text(), shown) << stored;
    }
    state->settings().monitorVolume.set(0.5);
    test::act(*headphones->knob(), QAccessibleActionInterface::increaseAction());
    EXPECT_GT(state->settings().monitorVolume(), 0.5) << "the knob stores its value at once";
    EXPECT_EQ(test::element(*headphones)->text(QAccessible::Name), "Headphones, monitor only");
}

TEST_F(MixerMonitorStripTest, ListenToggleFlipsListeningOrClearsASolo) {
    auto headphones = strip();
    EXPECT_FALSE(headphones->listenButton()->isOn());
    EXPECT_TRUE(headphones->clearSoloButton()->isHidden());
    headphones->listenButton()->click();
    EXPECT_TRUE(state->settings().monitorLive());
    EXPECT_TRUE(headphones->listenButton()->isOn());
    headphones->listenButton()->click();
    EXPECT_FALSE(state->settings().monitorLive());

    // Listening is off at this point, so the button is lit by the solo alone.
    solo();
    EXPECT_TRUE(headphones->listenButton()->isOn());
    EXPECT_EQ(headphones->listenButton()->colour(), SoloButton::colour());
    EXPECT_FALSE(headphones->clearSoloButton()->isHidden());
    EXPECT_TRUE(headphones->listenButton()->toolTip().startsWith("Solo: your headphones hear "));
    // During a solo the same button has another job: it ends the solo and leaves the listening
    // setting untouched.
    headphones->listenButton()->click();
    EXPECT_TRUE(state->mediaModel.soloInputs().empty()) << "the click clears the solo";
    EXPECT_FALSE(state->settings().monitorLive()) << "and leaves listening as it was";
    EXPECT_TRUE(headphones->clearSoloButton()->isHidden());
    EXPECT_EQ(headphones->listenButton()->colour(), Theme::program());

    // A second solo, to show that the separate button clears it as well.
    solo();
    headphones->clearSoloButton()->click();
    EXPECT_TRUE(state->mediaModel.soloInputs().empty());
}

TEST_F(MixerMonitorStripTest, AMissingHeadphoneDeviceStaysLitButTheTextsNameTheFallback) {
    // No device in the list has this identifier, so the strip must fall back to the default
    // output.
    state->settings().monitorOutputDeviceUID.set("gone");
    auto headphones = strip();
    // Lit because a device is chosen in the settings, even though it is missing; the texts name
    // the one that is really heard.
    EXPECT_TRUE(headphones->outputButton()->isOn());
    EXPECT_EQ(headphones->outputButton()->toolTip(),
              "Listen on: Built-in Output. Choose your headphones or any connected sound output; nothing that "
              "airs changes.");
    EXPECT_EQ(test::element(*headphones->outputButton())->text(QAccessible::Name), "Listen on Built-in Output");

    headphones->fillOutputMenu();
    QAction* usb = item(*headphones->outputButton()->menu(), "USB Speakers");
    ASSERT_NE(usb, nullptr);
    usb->trigger();
    EXPECT_EQ(state->settings().monitorOutputDeviceUID(), "usb");
    // Choosing a device that is present ends the fallback, and the name follows at once.
    EXPECT_EQ(test::element(*headphones->outputButton())->text(QAccessible::Name), "Listen on USB Speakers");

    auto compact = strip(true);
    EXPECT_TRUE(compact->notOnAirLabel()->isHidden());
    EXPECT_EQ(compact->width(), 72);
}

}  // namespace
