// The monitoring service on its own: which headphone player plays for what is listened to, the
// headphone device as the chosen one comes and goes, the bus players on their devices, and a
// shutdown that ends the device watch. Real players over outputs that know a fake device list.
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "audio/support/DeviceListAudioOutput.h"
#include "audio/support/FakeAudioOutputDirectory.h"
#include "audioservice/AudioMonitoringService.h"
#include "audioservice/AudioMonitoringSettings.h"
#include "base/MainExecutor.h"
#include "replay/AudioPlaybackEngine.h"

namespace velmorant {
namespace {

using Headphone = AudioMonitoringService::HeadphonePlayer;
using Listening = AudioMonitoringService::Listening;

// The service holds a pointer to this object, so a test changes a field and then calls the service
// to have it applied; the change itself notifies nobody.
struct FixedSettings final : AudioMonitoringSettings {
    std::optional<std::string> device;
    bool listen = true;
    double volume = 0.8;
    AudioMixerSettings mixer;

    std::optional<std::string> monitorOutputDeviceUID() const override { return device; }
    bool monitorLive() const override { return listen; }
    double monitorVolume() const override { return volume; }
    AudioMixerSettings audioMixer() const override { return mixer; }
};

// Wires a real service to a fake device list, a hand-run executor and outputs whose state the test
// can read. Executor, devices, outputs and settings are declared before the service and so outlive
// it; the connections are declared last and go first. The service is created in the constructor
// body, when every member its callbacks reach through this already exists.
class AudioMonitoringServiceTest : public ::testing::Test {
protected:
    AudioMonitoringServiceTest() {
        devices->add("usb-phones", "USB Phones");
        devices->add("usb-a", "USB A");
        service = AudioMonitoringService::create({&executor, devices,
                                                  [this] {
                                                      // The state is shared: the player owns the output,
                                                      // while this list keeps the state readable. The
                                                      // position in the list is how output() finds it, so
                                                      // the order in which outputs are made matters.
                                                      outputs.push_back(std::make_shared<Output::State>());
                                                      return std::make_unique<Output>(outputs.back(), devices);
                                                  },
                                                  &settings});
        connections.add(service->connectSnapshot(
            [this](const std::shared_ptr<const AudioMonitoringSnapshot>& snapshot) { published.push_back(*snapshot); }));
        connections.add(service->connectOutputsChanged([this](bool moved) { heard.push_back(moved); }));
    }

    using Output = test::DeviceListAudioOutput;
    /// The output of a headphone player, in the order the service makes them; then buses A, B.
    Output::State& output(Headphone which) { return *outputs.at(size_t(which)); }
    // Any bus other than A gives the output of B, so do not ask for the master bus, which has no
    // player.
    Output::State& output(AudioBus bus) { return *outputs.at(bus == AudioBus::a ? 4 : 5); }

    /// The running headphone players: "P" Program, "S" solo, "M" media preview, "R" review.
    std::string playing() const {
        std::string result;
        // The letters come in this fixed order, so two running players always read "SM", never
        // "MS".
        for (const auto& [which, letter] : {std::pair{Headphone::program, 'P'}, std::pair{Headphone::solo, 'S'},
                                            std::pair{Headphone::previewSolo, 'M'}, std::pair{Headphone::review, 'R'}})
            if (service->headphonePlayer(which)->running()) result += letter;
        return result;
    }

    // Announcing a change merely posts work to the executor. Draining it lets the service react
    // before the test looks at the result.
    void unplug(const std::string& uid) {
        devices->unplug(uid);
        devices->announceChange();
        executor.drain();
    }
    // The returning device gets a new handle from the fake list; the uid is all that ties it to
    // the earlier one.
    void plug(const std::string& uid, const std::string& name) {
        devices->add(uid, name);
        devices->announceChange();
        executor.drain();
    }

    ManualExecutor executor;
    std::shared_ptr<test::FakeAudioOutputDirectory> devices = std::make_shared<test::FakeAudioOutputDirectory>();
    std::vector<std::shared_ptr<Output::State>> outputs;
    FixedSettings settings;
    std::shared_ptr<AudioMonitoringService> service;
    std::vector<AudioMonitoringSnapshot> published;
    std::vector<bool> heard;
    ConnectionBag connections;
};

TEST_F(AudioMonitoringServiceTest, OneHeadphonePlayerPlaysForWhatIsListenedTo) {
    struct Case {
        bool listen;
        Listening listening;
        std::string playing;
    };
    // One service runs through all rows in order, so each row also checks that players from the
    // row before stop. Either solo silences Program, both solos can play together, and review
    // silences everything else. The preview solo plays even with listening switched off.
    const Case cases[] = {
        {true, {}, "P"},
        {false, {}, ""},
        {true, {.soloInputs = true}, "S"},
        {true, {.soloPreview = true}, "M"},
        {false, {.soloPreview = true}, "M"},
        {true, {.soloInputs = true, .soloPreview = true}, "SM"},
        {true, {.soloInputs = true, .soloPreview = true, .review = true}, "R"},
        {true, {.review = true}, "R"},
        {true, {}, "P"},
    };
    for (const Case& c : cases) {
        settings.listen = c.listen;
        // The result tells whether Program is what the headphones play.
        const bool program = service->route(c.listening);
        EXPECT_EQ(playing(), c.playing) << c.listen << c.listening.soloInputs << c.listening.soloPreview << c.listening.review;
        EXPECT_EQ(program, c.playing == "P");
    }
    // Every headphone player, playing or not, is at the chosen volume; a bus plays at full
    // level, as the mix applies the bus's own.
    settings.volume = 0.35;
    service->route({});
    service->applyBusOutputs();
    for (Headphone which : {Headphone::program, Headphone::solo, Headphone::previewSolo, Headphone::review})
        EXPECT_FLOAT_EQ(float(service->headphonePlayer(which)->volume()), 0.35f);
    EXPECT_DOUBLE_EQ(service->busPlayer(AudioBus::a)->volume(), 1.0);
}

TEST_F(AudioMonitoringServiceTest, TheHeadphonesPlayOnTheDefaultOutputWhileTheChosenDeviceIsAway) {
    settings.device = "usb-phones";
    service->observeOutputs();
    EXPECT_TRUE(service->applyHeadphoneDevice());
    // The result tells whether a device was changed, not whether the headphones have one.
    EXPECT_FALSE(service->applyHeadphoneDevice()) << "nothing to change the second time";
    EXPECT_EQ(output(Headphone::review).device, "usb-phones");
    EXPECT_EQ(service->snapshot()->headphoneDevice, std::optional<std::optional<std::string>>("usb-phones"));

    unplug("usb-phones");
    for (Headphone which : {Headphone::program, Headphone::solo, Headphone::previewSolo, Headphone::review})
        EXPECT_EQ(output(which).device, std::nullopt);
    // The outer optional says whether the headphones were given a device at all, the inner one
    // which; an empty inner value is the default output. A bare std::nullopt would make the outer
    // one empty, hence std::in_place.
    EXPECT_EQ(service->snapshot()->headphoneDevice, std::optional<std::optional<std::string>>(std::in_place, std::nullopt));

    plug("usb-phones", "USB Phones");
    EXPECT_EQ(output(Headphone::program).device, "usb-phones");
    // One entry for the unplugging and one for the return. Applying the device by hand published a
    // snapshot but is not heard here, which is why there are three snapshots and two entries.
    EXPECT_EQ(heard, (std::vector<bool>{true, true}));
    ASSERT_EQ(published.size(), 3u);
    EXPECT_EQ(published.back().headphoneDevice, std::optional<std::optional<std::string>>("usb-phones"));
}

TEST_F(AudioMonitoringServiceTest, ABusPlaysOnItsConnectedDeviceAndStopsWhenItIsPulled) {
    settings.mixer.busA.deviceUID = "usb-a";
    // A bus whose device is missing stays silent and is left out of the snapshot; unlike the
    // headphones, it does not move to the default output.
    settings.mixer.busB.deviceUID = "not-there";
    service->observeOutputs();
    service->applyBusOutputs();
    EXPECT_TRUE(service->busPlayer(AudioBus::a)->running());
    EXPECT_FALSE(service->busPlayer(AudioBus::b)->running());
    EXPECT_EQ(output(AudioBus::a).device, "usb-a");
    EXPECT_EQ(service->snapshot()->busDevices, (std::map<AudioBus, std::string>{{AudioBus::a, "usb-a"}}));
    EXPECT_EQ(service->busPlayer(AudioBus::master), nullptr);

    unplug("usb-a");
    // The service stops the bus while handling the device change, with no call to applyBusOutputs.
    EXPECT_FALSE(service->busPlayer(AudioBus::a)->running());
    EXPECT_TRUE(service->snapshot()->busDevices.empty());
    // This test never applies the headphone device itself, so handling the change gives them the
    // default output, and going from nothing to that counts as a move.
    EXPECT_EQ(heard.back(), true) << "the headphones were given their device for the first time";

    // Back again: the owner applies the mixer and the bus plays there once more.
    plug("usb-a", "USB A");
    service->applyBusOutputs();
    EXPECT_TRUE(service->busPlayer(AudioBus::a)->running());
    EXPECT_EQ(heard.back(), false) << "the headphones stayed where they were";

    // No device: the bus plays nowhere.
    settings.mixer.busA.deviceUID.reset();
    // The cleared uid takes effect with this call.
    service->applyBusOutputs();
    EXPECT_FALSE(service->busPlayer(AudioBus::a)->running());
    EXPECT_TRUE(service->snapshot()->busDevices.empty());
}

TEST_F(AudioMonitoringServiceTest, AfterShutdownADeviceChangeOnItsWayChangesNothing) {
    settings.device = "usb-phones";
    service->observeOutputs();
    ASSERT_TRUE(service->applyHeadphoneDevice());
    const size_t publishedBefore = published.size();

    // Done by hand because the unplug helper would drain the executor, and the change would be
    // handled before the shutdown.
    devices->unplug("usb-phones");
    devices->announceChange();  // posted, not yet run
    service->shutdown();
    // A second shutdown must change nothing.
    service->shutdown();
    // The posted work runs only now and finds the service shut down. The checks below show that it
    // moves no output, publishes no snapshot and tells no observer.
    executor.drain();

    EXPECT_EQ(devices->observerCount(), 0u);
    EXPECT_EQ(output(Headphone::program).device, "usb-phones");
    EXPECT_EQ(service->snapshot()->headphoneDevice, std::optional<std::optional<std::string>>("usb-phones"));
    EXPECT_EQ(published.size(), publishedBefore);
    EXPECT_TRUE(heard.empty());
    // The chosen device is gone, so before the shutdown this call would have moved the headphones
    // to the default output and returned true.
    EXPECT_FALSE(service->applyHeadphoneDevice());
}

}  // namespace
}  // namespace velmorant
