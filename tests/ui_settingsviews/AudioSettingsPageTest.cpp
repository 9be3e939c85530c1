// The Audio page: the M/A/B buttons store any set of buses (an empty one included), the delay is
// stored as typed unless it names no finite number, Fade to Black tells the engines once after
// storing, the bus outputs list the system's devices with "Not connected" for an unplugged
// choice and keep the bus's level and mute, the meter picker shows no entry for an unoffered
// count, and the volume slider writes only when the operator moves it.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "../audio/support/FakeAudioOutputDirectory.h"
#include "PageTestSupport.h"
#include "ViewTestSupport.h"
#include "ui/settingsviews/AudioSettings.h"
#include "ui/settingsviews/SettingsControls.h"
#include "settings/AppSettings.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

QStringList items(QComboBox* picker) {
    QStringList texts;
    for (int i = 0; i < picker->count(); ++i) texts << picker->itemText(i);
    return texts;
}

struct AudioPageTest : testing::Test {
    test::FakeAppState state;
    std::shared_ptr<test::FakeAudioOutputDirectory> directory = std::make_shared<test::FakeAudioOutputDirectory>();
    std::shared_ptr<const AudioDevices> devices = std::make_shared<AudioDevices>(directory);
    AppSettings& settings() { return state->settings(); }
    /// The bus outputs go through the model, as the settings window wires them.
    AudioSettings::SetBusOutput modelBusOutput() {
        return [this](AudioBus bus, const AudioBusOutput& output) { state->setBusOutput(bus, output); };
    }
};

TEST_F(AudioPageTest, BusButtonsStoreAnySetAndAnEmptySetStillFeedsMaster) {
    AudioSettings page(*state, settings(), modelBusOutput(), devices);
    QToolButton* m = page.busButton(AudioBus::master);
    QToolButton* a = page.busButton(AudioBus::a);
    EXPECT_TRUE(m->isChecked());
    EXPECT_FALSE(a->isChecked());
    EXPECT_TRUE(a->toolTip().startsWith("A: Bus A, "));

    QTest::mouseClick(a, Qt::LeftButton);
    EXPECT_EQ(settings().newInputBuses(), (std::set<AudioBus>{AudioBus::master, AudioBus::a}));
    QTest::mouseClick(m, Qt::LeftButton);
    QTest::mouseClick(a, Qt::LeftButton);
    EXPECT_EQ(settings().newInputBuses(), std::set<AudioBus>{});
    EXPECT_FALSE(m->isChecked());
    EXPECT_EQ(settings().newInputAudio().buses, std::set<AudioBus>{AudioBus::master});
}

TEST_F(AudioPageTest, DelayIsStoredAsTypedAndNonFiniteTextKeepsIt) {
    AudioSettings page(*state, settings(), modelBusOutput(), devices);
    test::commitTyped(page.delayRow(), "2500");
    EXPECT_EQ(settings().newInputAudioDelayMs(), 2500);
    EXPECT_EQ(settings().newInputAudio().delayMs, 1000) << "limited where it is used";
    for (const char* text : {"inf", "nan", "1e400"}) {
        test::commitTyped(page.delayRow(), text);
        EXPECT_EQ(settings().newInputAudioDelayMs(), 2500) << text;
    }
}

TEST_F(AudioPageTest, FadeToBlackStoresThenTellsTheEnginesOnce) {
    AudioSettings page(*state, settings(), modelBusOutput(), devices);
    QCheckBox* fade = page.toggle("Fade to Black includes audio");
    ASSERT_NE(fade, nullptr);
    fade->click();  // no engines yet: only stored
    EXPECT_FALSE(settings().fadeToBlackIncludesAudio());

    auto services = std::make_shared<FakeServices>();
    state->services.set(services);
    services->clearCalls();
    std::vector<bool> storedAtCall;
    const Connection watch = settings().fadeToBlackIncludesAudio.connect(
        [&](bool) { storedAtCall.push_back(services->calls().empty()); });
    fade->click();
    EXPECT_TRUE(settings().fadeToBlackIncludesAudio());
    EXPECT_EQ(services->calls(), std::vector<std::string>{"audioMixerChanged()"});
    EXPECT_EQ(storedAtCall, std::vector<bool>{true}) << "stored before the engines hear of it";
}

TEST_F(AudioPageTest, BusOutputsListDevicesAndAnUnpluggedChoiceReadsNotConnected) {
    directory->add("usb-1", "Desk Speakers");
    directory->add("hdmi-2", "Monitor");
    directory->add("mic-3", "Microphone", 0);
    AudioMixerSettings mixer = settings().audioMixer();
    mixer.busA.deviceUID = "usb-1";
    mixer.busB = AudioBusOutput{-6, true, std::nullopt};
    settings().audioMixer.set(mixer);

    AudioSettings page(*state, settings(), modelBusOutput(), devices);
    auto* busA = page.outputPicker(AudioBus::a);
    auto* busB = page.outputPicker(AudioBus::b);
    EXPECT_EQ(items(busA), (QStringList{"No output", "Desk Speakers", "Monitor"}));
    EXPECT_EQ(busA->currentText(), "Desk Speakers");
    EXPECT_EQ(busB->currentText(), "No output");

    // Bus B onto the monitor keeps its level and mute.
    busB->activated(2);
    EXPECT_EQ(settings().audioMixer().busB, (AudioBusOutput{-6, true, std::string("hdmi-2")}));

    // Unplugged: still chosen, read as not connected, until "No output" clears it.
    directory->unplug("usb-1");
    page.hide();
    page.show();
    EXPECT_EQ(items(busA), (QStringList{"No output", "Monitor", "Not connected"}));
    EXPECT_EQ(busA->currentText(), "Not connected");
    EXPECT_EQ(settings().audioMixer().busA.deviceUID, std::optional<std::string>("usb-1"));
    busA->activated(0);
    EXPECT_EQ(settings().audioMixer().busA.deviceUID, std::nullopt);
    EXPECT_EQ(items(busA), (QStringList{"No output", "Monitor"}));
    EXPECT_EQ(busA->currentIndex(), 0);
}

TEST_F(AudioPageTest, AStoredDeviceWithoutReadableNameReadsNotConnected) {
    directory->add("usb-1", std::nullopt);
    AudioMixerSettings mixer;
    mixer.busA.deviceUID = "usb-1";
    settings().audioMixer.set(mixer);
    AudioSettings page(*state, settings(), modelBusOutput(), devices);
    EXPECT_EQ(page.outputPicker(AudioBus::a)->currentText(), "Not connected");
    // Without any device list the stored choice still shows.
    AudioSettings bare(*state, settings(), modelBusOutput(), nullptr);
    EXPECT_EQ(items(bare.outputPicker(AudioBus::a)), (QStringList{"No output", "Not connected"}));
}

TEST_F(AudioPageTest, MeterChannelsOfferFourCountsAndLeaveAnOtherAlone) {
    settings().meterChannelCount.set(6);
    AudioSettings page(*state, settings(), modelBusOutput(), devices);
    auto* meters = page.meterPicker();
    EXPECT_EQ(items(meters), (QStringList{"2", "4", "8", "16"}));
    EXPECT_EQ(meters->currentIndex(), -1);
    EXPECT_EQ(settings().meterChannelCount(), 6);
    meters->activated(3);
    EXPECT_EQ(settings().meterChannelCount(), 16);
}

TEST_F(AudioPageTest, VolumeSliderWritesOnlyWhenMoved) {
    AudioSettings page(*state, settings(), modelBusOutput(), devices);
    page.resize(page.sizeHint());
    page.show();
    QSlider* volume = page.volumeSlider();
    EXPECT_EQ(volume->value(), 800);
    int writes = 0;
    const Connection watch = settings().monitorVolume.connect([&](double) { ++writes; });
    settings().monitorVolume.set(0.25);
    EXPECT_EQ(volume->value(), 250);
    EXPECT_EQ(writes, 1) << "showing the value wrote nothing back";

    volume->setFocus();
    QTest::keyClick(volume, Qt::Key_End);
    EXPECT_EQ(settings().monitorVolume(), 1.0);
    QTest::mouseClick(volume, Qt::LeftButton, {}, QPoint(2, volume->height() / 2));
    EXPECT_LT(settings().monitorVolume(), 1.0) << "a click left of the handle lowers it";
    // The slider stays usable with monitoring off.
    EXPECT_FALSE(settings().monitorLive());
    EXPECT_TRUE(volume->isEnabled());
}

}  // namespace
}  // namespace velmorant
