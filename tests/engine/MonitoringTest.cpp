// What the operator hears: the four headphone players chosen from Listen, solo, media preview
// solo and review; their device and volume; buses A and B on their own devices as those come and
// go; the mixer's Program level and fade. The players are real, over outputs that record what
// they were told and know the devices of a fake device list.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SwitcherFixture.h"
#include "audio/AudioMixerSettings.h"
#include "audio/support/DeviceListAudioOutput.h"
#include "audio/support/FakeAudioOutputDirectory.h"
#include "capture/CaptureState.h"
#include "program/ProgramClock.h"
#include "replay/AudioPlaybackEngine.h"
#include "settings/AppSettings.h"
#include "recordingservice/RecordingService.h"
#include "mediaservice/MediaService.h"
#include "audioservice/AudioMonitoringService.h"
#include "replay/MonitorAudioOutput.h"

namespace velmorant {
namespace {

using Headphone = AudioMonitoringService::HeadphonePlayer;

/// How often `message` was logged, and whether any line holds `text`.
int count(const test::LogCapture& log, const std::string& message) {
    // The lines are taken once into a local, so begin and end belong to the same container. A line
    // counts only if the whole of it equals `message`; a longer line that merely contains it does
    // not.
    const auto messages = log.messages();
    return int(std::count(messages.begin(), messages.end(), message));
}
bool mentions(const test::LogCapture& log, const std::string& text) {
    // This is a substring search, looser than count() above. Tests use it to show that nothing at
    // all was logged about a subject, such as "Bus B".
    const auto messages = log.messages();
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& message) { return message.find(text) != std::string::npos; });
}

using RecordingOutput = test::DeviceListAudioOutput;

// Fixture for tests that route real players into recording outputs. Tests change settings or the
// model, let the coordinator react, then compare the running players with what each output's State
// recorded. The coordinator must have been built before output() or player() is called.
class MonitoringTest : public test::SwitcherFixture {
protected:
    // The directory and the output factory are put in place here, before a test body can build the
    // coordinator, so the players it makes get recording outputs.
    MonitoringTest() {
        // The directory handed over here is the one every recording output gets below, so a device
        // that is pulled out disappears for both at the same moment.
        audioOutputs = devices;
        // Each call appends a new State before making the output, so the order of creation becomes
        // the index that output() relies on. The State is shared with the vector and stays
        // readable however long the output itself lives.
        makeAudioOutput = [this] {
            outputs.push_back(std::make_shared<RecordingOutput::State>());
            return std::make_unique<RecordingOutput>(outputs.back(), devices);
        };
        state->settings().inputsStartInPreview.set(false);
        state->settings().recordInputs.set(false);
        state->settings().monitorInputsWhenIdle.set(true);
    }

    /// The output of a player, by the order the coordinator makes them.
    RecordingOutput::State& output(Headphone which) { return *outputs.at(size_t(which)); }
    // The four headphone players take indexes 0 to 3 by their enum value, so buses A and B follow
    // at 4 and 5. If the coordinator made its outputs in another order, these lookups would return
    // the wrong State; at() throws if the output was not made yet.
    RecordingOutput::State& output(AudioBus bus) { return *outputs.at(bus == AudioBus::a ? 4 : 5); }
    AudioPlaybackEngine& player(Headphone which) { return *coordinator->monitoring().headphonePlayer(which); }
    AudioPlaybackEngine& player(AudioBus bus) { return *coordinator->monitoring().busPlayer(bus); }

    /// The running headphone players: "P" Program, "S" solo, "M" media preview, "R" review.
    std::string playing() {
        // Letters are added in the fixed order P, S, M, R whatever order the players started in,
        // so two running players always compare as one string: solo with media preview is "SM",
        // never "MS".
        std::string result;
        for (const auto& [which, letter] : {std::pair{Headphone::program, 'P'}, std::pair{Headphone::solo, 'S'},
                                            std::pair{Headphone::previewSolo, 'M'}, std::pair{Headphone::review, 'R'}})
            if (player(which).running()) result += letter;
        return result;
    }

    /// Shows input 1 and a second camera through a switcher; returns the second's id.
    Uuid monitorTwoInputs() {
        // The second camera is saved before the switcher is built. With the primary input that
        // makes the two inputs waited for below.
        const auto cam2 = save("Cam 2", second->info().id);
        buildSwitching();
        coordinator->recording().startMonitor();
        // An ASSERT_ macro returns without a value and so can't be used in a function that returns
        // a Uuid; throwing ends the test instead.
        if (!switcher()) throw std::runtime_error("no switcher");
        // The monitor starts the switcher on its own queue; until it has, taking the inputs away
        // fails that start, and the coordinator drops the switcher.
        EXPECT_TRUE(drainUntil([&] {
            return state->switcher().inputs.size() >= 2 && state->engine().monitorState == CaptureState::capturing();
        }));
        // This is the id of the saved input, not the device id passed to save(). The solo sets and
        // removeInput() work with it.
        return cam2.id;
    }

    // Changes one bus's device and leaves the rest of the mixer as it is: the settings are copied,
    // edited and written back whole. The call to audioMixerChanged() applies it at once, so tests
    // can check the bus player without a tick. An empty `uid` means the bus has no device.
    void setBusDevice(AudioBus bus, std::optional<std::string> uid) {
        AudioMixerSettings mixer = state->settings().audioMixer();
        (bus == AudioBus::a ? mixer.busA : mixer.busB).deviceUID = std::move(uid);
        state->settings().audioMixer.set(mixer);
        coordinator->audioMixerChanged();
    }

    /// Plugs in or pulls out a device and lets the coordinator hear of it.
    void plug(const std::string& uid, const std::string& name) {
        // Adding a device only alters the list. The announcement queues the coordinator's reaction
        // on the executor, and draining runs it, so without all three steps in this order a test
        // would check the old routing.
        devices->add(uid, name);
        devices->announceChange();
        executor.drain();
    }
    // Takes the same three steps as plug(), so on return the coordinator has already dealt with
    // the loss.
    void unplug(const std::string& uid) {
        devices->unplug(uid);
        devices->announceChange();
        executor.drain();
    }

    // Initialised before the constructor body runs, which hands it on to the state of the fixture
    // and to the output factory.
    std::shared_ptr<test::FakeAudioOutputDirectory> devices = std::make_shared<test::FakeAudioOutputDirectory>();
    // One entry for each output made, in order of creation: program, solo, media preview, review,
    // bus A, bus B. Entries are only appended, so an index keeps its meaning throughout a test.
    std::vector<std::shared_ptr<RecordingOutput::State>> outputs;
};

// Walks through all 16 combinations of four switches and compares the running players with the
// rule spelled out in the loop.
TEST_F(MonitoringTest, TheHeadphonePlayersFollowListenSoloPreviewSoloAndReview) {
    const Uuid cam2 = monitorTwoInputs();
    coordinator->updateMonitoring();
    EXPECT_EQ(playing(), "");
    EXPECT_FALSE(coordinator->monitorAudio().enabled());

    // The cue stays loaded for the whole loop. A media preview solo without a cue is turned off by
    // the coordinator, which would spoil each combination with P set.
    state->mediaPreviewCue.set(MediaCue{Uuid::random(), std::nullopt, 0, "Opener", false});
    // Every combination of Listen (L), solo inputs (S), media preview solo (P) and review (R),
    // each reached from the one before.
    for (int flags = 0; flags < 16; ++flags) {
        // Each bit is one switch. For example, flags 6 is binary 0110, so S and P are on and "SM"
        // is expected; flags 9 is 1001, so L and R are on and only "R" may play.
        const bool l = flags & 1, s = flags & 2, p = flags & 4, r = flags & 8;
        SCOPED_TRACE(testing::Message() << "L" << l << " S" << s << " P" << p << " R" << r);
        state->settings().monitorLive.set(l);
        state->mediaModel.soloInputs.set(s ? std::set<Uuid>{cam2} : std::set<Uuid>{});
        state->mediaModel.soloPreview.set(p);
        // Review takes effect only with both this flag and isReviewing set, so the two always
        // change together here.
        coordinator->setPreviewingCut(r);
        state->replayModel.isReviewing.set(r);
        coordinator->setSolo(state->mediaModel.soloInputs(), p);

        std::string expected;
        // Program plays only if nothing else is chosen. Solo and media preview may sound together,
        // and a review silences all the others.
        if (l && !s && !p && !r) expected += 'P';
        if (s && !r) expected += 'S';
        if (p && !r) expected += 'M';
        if (r) expected += 'R';
        EXPECT_EQ(playing(), expected);
        EXPECT_EQ(coordinator->monitorAudio().enabled(), l && !s && !p && !r);
        // This follows P alone, even during a review: with flags 12 only "R" plays, yet the media
        // preview solo stays enabled. In the same way the switcher keeps its solo ids, so a review
        // suspends the choices without clearing them.
        EXPECT_EQ(coordinator->media().previewSolo().enabled(), p);
        EXPECT_EQ(switcher()->soloIDs(), state->mediaModel.soloInputs());
    }
}

TEST_F(MonitoringTest, TheHeadphonesFollowEachChangeOfTheModelAndTheSettingsWithoutATick) {
    const Uuid cam2 = monitorTwoInputs();
    // The first tick gives the headphones their device; nothing after it is a tick.
    coordinator->publishStatus();
    // Compared again at the end of the test, which proves that no tick helped any of the changes
    // along.
    const int64_t ticks = coordinator->statusTickCountForTests();
    ASSERT_EQ(playing(), "");
    const MediaCue cue{Uuid::random(), std::nullopt, 0, "Opener", false};

    // One change and the state it must lead to. `soloed` is expected both in the model and in the
    // switcher.
    struct Step {
        const char* what;
        std::function<void()> change;
        std::string playing;
        std::set<Uuid> soloed;
    };
    // The steps build on each other and can't be reordered. Listen stays on from the first step to
    // the last but one, which is why Program returns once the final soloed input has left.
    const std::vector<Step> steps{
        {"Listen", [&] { state->settings().monitorLive.set(true); }, "P", {}},
        {"an input soloed", [&] { state->mediaModel.soloInputs.set({cam2, SwitcherInputSetting::primaryID}); }, "S",
         {cam2, SwitcherInputSetting::primaryID}},
        {"the media preview soloed",
         [&] {
             // The cue has to come first: soloing an empty preview is undone at once, as a later
             // step shows.
             state->mediaPreviewCue.set(cue);
             state->mediaModel.soloPreview.set(true);
         },
         "SM", {cam2, SwitcherInputSetting::primaryID}},
        {"the media preview emptied", [&] { state->mediaPreviewCue.set(std::nullopt); }, "S",
         {cam2, SwitcherInputSetting::primaryID}},
        {"a media preview solo without a preview", [&] { state->mediaModel.soloPreview.set(true); }, "S",
         {cam2, SwitcherInputSetting::primaryID}},
        {"a soloed input left the switcher",
         [&] {
             // The removal reaches the state later, so the step waits for it. A failing
             // ASSERT_TRUE here leaves only this lambda; the loop's checks for the step still run.
             switcher()->removeInput(cam2);
             ASSERT_TRUE(drainUntil([&] { return state->switcher().inputs.size() == 1; }));
         },
         "S", {SwitcherInputSetting::primaryID}},
        {"the review of a previewed cut",
         [&] {
             // This flag is left on afterwards. The next step ends the review by clearing
             // isReviewing alone.
             coordinator->setPreviewingCut(true);
             state->replayModel.isReviewing.set(true);
         },
         "R", {SwitcherInputSetting::primaryID}},
        {"the review ended", [&] { state->replayModel.isReviewing.set(false); }, "S", {SwitcherInputSetting::primaryID}},
        {"the last soloed input left",
         [&] {
             // With the last input gone the solo set empties by itself, and an empty set counts as
             // no solo.
             switcher()->removeInput(SwitcherInputSetting::primaryID);
             ASSERT_TRUE(drainUntil([&] { return state->switcher().inputs.empty(); }));
         },
         "P", {}},
        {"Listen off", [&] { state->settings().monitorLive.set(false); }, "", {}},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(playing(), step.playing) << step.what;
        EXPECT_EQ(state->mediaModel.soloInputs(), step.soloed) << step.what;
        EXPECT_EQ(switcher()->soloIDs(), step.soloed) << step.what;
        // A media preview solo must never remain on without a cue, whatever the step did.
        EXPECT_FALSE(state->mediaModel.soloPreview() && !state->mediaPreviewCue()) << step.what;
        EXPECT_EQ(coordinator->monitorAudio().enabled(), step.playing == "P") << step.what;
        // Unlike in the test of all combinations, this can be read from the players, because the
        // media preview solo is already off when the review step runs.
        EXPECT_EQ(coordinator->media().previewSolo().enabled(), step.playing.find('M') != std::string::npos) << step.what;
    }

    // Listen is off by now and no player runs, so this also shows that the volume reaches stopped
    // players.
    for (const double volume : {0.3, 0.65}) {
        state->settings().monitorVolume.set(volume);
        for (Headphone which : {Headphone::program, Headphone::solo, Headphone::previewSolo, Headphone::review})
            EXPECT_FLOAT_EQ(player(which).volume(), float(volume)) << volume << " player " << int(which);
    }
    EXPECT_EQ(coordinator->statusTickCountForTests(), ticks);
}

TEST_F(MonitoringTest, BeforeTheFirstTickGivesTheHeadphonesTheirDeviceAChangeRoutesNothing) {
    buildSwitching();
    state->settings().monitorLive.set(true);
    EXPECT_EQ(playing(), "");
    // The device is an optional inside an optional. The outer one being empty, as here, means that
    // nothing has been routed yet; an empty inner one means the default output.
    EXPECT_EQ(coordinator->monitoring().snapshot()->headphoneDevice, std::nullopt);
    coordinator->publishStatus();
    EXPECT_EQ(playing(), "P");
    // One start and no more: turning Listen on before the tick did not start the player early.
    EXPECT_EQ(output(Headphone::program).starts, 1);
}

TEST_F(MonitoringTest, ReviewNeedsBothThePreviewedCutAndTheReviewPlayer) {
    buildSwitching();
    state->settings().monitorLive.set(true);
    // Each pair sets just one of the two flags. In the second pair the cut flag is cleared before
    // isReviewing goes on, so both are never set at the same time.
    for (const auto& [previewing, reviewing] : {std::pair{true, false}, std::pair{false, true}}) {
        coordinator->setPreviewingCut(previewing);
        state->replayModel.isReviewing.set(reviewing);
        coordinator->updateMonitoring();
        EXPECT_EQ(playing(), "P");
    }
    // Without a switcher nothing can be soloed: the model's solo set empties at the next tick.
    state->mediaModel.soloInputs.set({Uuid::random()});
    // Listen is still on, so Program keeps playing once the unknown id has been dropped from the
    // set.
    coordinator->updateMonitoring();
    EXPECT_TRUE(state->mediaModel.soloInputs().empty());
    EXPECT_EQ(playing(), "P");
}

TEST_F(MonitoringTest, ListenToProgramStartsTheProgramPlayerWithinOneTick) {
    buildSwitching();
    coordinator->publishStatus();
    EXPECT_EQ(playing(), "");
    state->settings().monitorLive.set(true);
    coordinator->publishStatus();
    EXPECT_EQ(playing(), "P");
    // Program's sound reaches it from the running Program clock.
    EXPECT_TRUE(drainUntil([&] { return player(Headphone::program).queued() > 0; }));
    state->settings().monitorLive.set(false);
    coordinator->publishStatus();
    EXPECT_EQ(playing(), "");
}

TEST_F(MonitoringTest, ASoloedInputPlaysOnTheSoloPlayerInsteadOfProgram) {
    const Uuid cam2 = monitorTwoInputs();
    state->settings().monitorLive.set(true);
    coordinator->updateMonitoring();
    EXPECT_EQ(playing(), "P");
    // The choice goes into the model and is also passed to the coordinator directly, so no tick is
    // needed before the check that follows.
    state->mediaModel.soloInputs.set({cam2});
    coordinator->setSolo({cam2}, false);
    EXPECT_EQ(playing(), "S");
    // The camera's tone comes through the switcher's solo mix.
    EXPECT_TRUE(drainUntil([&] { return player(Headphone::solo).queued() > 0; }));
    // Program was playing until the switch to solo. An empty buffer means no leftover Program
    // sound can come out when that player starts again.
    EXPECT_EQ(player(Headphone::program).bufferedFrames(), 0);
}

TEST_F(MonitoringTest, SoloChoicesWithNothingLeftToSoloEndAtTheNextTick) {
    const Uuid cam2 = monitorTwoInputs();
    state->settings().monitorLive.set(true);
    // Two inputs are soloed so that one can leave and the other remain: the set must shrink to the
    // primary input first and become empty only after the second removal.
    state->mediaModel.soloInputs.set({cam2, SwitcherInputSetting::primaryID});
    coordinator->setSolo(state->mediaModel.soloInputs(), false);
    EXPECT_EQ(playing(), "S");

    switcher()->removeInput(cam2);
    ASSERT_TRUE(drainUntil([&] { return state->switcher().inputs.size() == 1; }));
    coordinator->updateMonitoring();
    EXPECT_EQ(state->mediaModel.soloInputs(), std::set<Uuid>{SwitcherInputSetting::primaryID});
    EXPECT_EQ(switcher()->soloIDs(), std::set<Uuid>{SwitcherInputSetting::primaryID});
    EXPECT_EQ(playing(), "S");

    switcher()->removeInput(SwitcherInputSetting::primaryID);
    ASSERT_TRUE(drainUntil([&] { return state->switcher().inputs.empty(); }));
    coordinator->updateMonitoring();
    EXPECT_TRUE(state->mediaModel.soloInputs().empty());
    EXPECT_TRUE(switcher()->soloIDs().empty());
    // Listen was on all along, so Program comes back without being chosen again.
    EXPECT_EQ(playing(), "P");

    // The media preview solo turns itself off once the preview is emptied.
    state->mediaPreviewCue.set(MediaCue{Uuid::random(), std::nullopt, 0, "Opener", false});
    state->mediaModel.soloPreview.set(true);
    coordinator->updateMonitoring();
    EXPECT_EQ(playing(), "M");
    state->mediaPreviewCue.set(std::nullopt);
    coordinator->updateMonitoring();
    EXPECT_FALSE(state->mediaModel.soloPreview());
    EXPECT_EQ(playing(), "P");
}

TEST_F(MonitoringTest, TheVolumeReachesAllFourPlayersOnEveryCall) {
    buildSwitching();
    state->settings().monitorLive.set(true);
    // NaN is among the volumes to show that it ends up as silence. The list finishes with 1.0, the
    // value the last check of the test counts on.
    for (const double volume : {0.3, 0.65, std::numeric_limits<double>::quiet_NaN(), 1.0}) {
        state->settings().monitorVolume.set(volume);
        coordinator->updateMonitoring();
        // NaN compares unequal to everything, itself included, so the expected value has to be
        // replaced by 0 before comparing.
        const double expected = std::isnan(volume) ? 0.0 : volume;
        for (Headphone which : {Headphone::program, Headphone::solo, Headphone::previewSolo, Headphone::review})
            EXPECT_FLOAT_EQ(player(which).volume(), float(expected)) << volume << " player " << int(which);
    }
    // Whatever changed a player's volume in between is set right by the next call.
    player(Headphone::review).setVolume(0.1);
    coordinator->updateMonitoring();
    EXPECT_FLOAT_EQ(player(Headphone::review).volume(), 1.0f);
}

TEST_F(MonitoringTest, APlayerThatFailedToStartIsTriedAgainOnTheNextTick) {
    buildSwitching();
    coordinator->updateMonitoring();
    // The failure is armed before Listen goes on, because once the headphones have their device
    // the change of the setting may start the player by itself.
    output(Headphone::program).failStart = true;
    state->settings().monitorLive.set(true);
    test::LogCapture log;
    coordinator->updateMonitoring();
    EXPECT_EQ(playing(), "");
    EXPECT_TRUE(log.contains("Audio engine failed to start: the device is busy"));
    output(Headphone::program).failStart = false;
    coordinator->updateMonitoring();
    EXPECT_EQ(playing(), "P");
    EXPECT_TRUE(log.contains("Audio monitoring started"));
    // A running player is not started again.
    coordinator->updateMonitoring();
    // The count is 1 although earlier tries failed, so `starts` covers only successful starts.
    EXPECT_EQ(output(Headphone::program).starts, 1);
}

TEST_F(MonitoringTest, TheProgramLevelAndFadeFollowTheMixer) {
    buildSwitching();
    ProgramClock& clock = *coordinator->programClock();
    // Writes a fresh mixer in which only the master level differs from the defaults, then applies
    // it.
    const auto setMaster = [&](double masterDB) {
        AudioMixerSettings mixer;
        mixer.masterDB = masterDB;
        state->settings().audioMixer.set(mixer);
        coordinator->audioMixerChanged();
    };
    struct Case {
        double masterDB;
        float gain;
    };
    // The gain is 10 to the power of dB/20: -6 dB gives 0.501 and 10 dB gives 3.162. The level
    // stops rising at 10 dB, so 20 dB gives 3.162 as well, and from -60 dB downwards silence is
    // expected.
    for (const auto& c : {Case{0, 1.0f}, Case{-6, 0.501f}, Case{-60, 0}, Case{-75, 0}, Case{10, 3.162f},
                          Case{20, 3.162f}}) {
        setMaster(c.masterDB);
        EXPECT_NEAR(clock.gain(), c.gain, 0.001f) << c.masterDB;
    }
    // A level that is not a finite number never reaches the clock: the setting refuses it and
    // the Program level stays as it was.
    setMaster(-6);
    const double inf = std::numeric_limits<double>::infinity();
    for (const double masterDB : {std::numeric_limits<double>::quiet_NaN(), inf, -inf}) {
        setMaster(masterDB);
        EXPECT_NEAR(clock.gain(), 0.501f, 0.001f) << masterDB;
    }
    for (const bool fades : {false, true}) {
        // Changing the setting is followed by audioMixerChanged(), which carries the fade choice
        // to the clock along with the level.
        state->settings().fadeToBlackIncludesAudio.set(fades);
        coordinator->audioMixerChanged();
        EXPECT_EQ(clock.ftbAudio(), fades);
    }
}

TEST_F(MonitoringTest, TheBusesLevelsReachTheSwitcherAndItsMetersTheMixer) {
    const Uuid cam2 = monitorTwoInputs();
    (void)cam2;
    AudioMixerSettings mixer;
    // The buses get different changes, so settings that arrived at the wrong bus would not compare
    // equal.
    mixer.busA.gainDB = -12;
    mixer.busB.muted = true;
    state->settings().audioMixer.set(mixer);
    coordinator->audioMixerChanged();
    // This local hides the fixture's `outputs`; here it holds the switcher's settings for each
    // bus.
    const auto outputs = switcher()->busOutputs();
    EXPECT_EQ(outputs.at(AudioBus::a), mixer.busA);
    EXPECT_EQ(outputs.at(AudioBus::b), mixer.busB);
    // Addresses are compared: the coordinator must hand out the switcher's own meters, not copies
    // that would stop moving.
    for (AudioBus bus : allAudioBuses) EXPECT_EQ(coordinator->busMeter(bus), &switcher()->busMeter(bus));
}

TEST_F(MonitoringTest, NoBusMeterWithoutASwitcher) {
    // build() is used in place of buildSwitching() because there must be no switcher. The meter is
    // then null, which callers have to expect.
    build();
    for (AudioBus bus : allAudioBuses) EXPECT_EQ(coordinator->busMeter(bus), nullptr);
}

TEST_F(MonitoringTest, ABusPlaysOnItsDeviceWhileThatIsConnected) {
    // Added before the build, so it needs no announcement: the device is already in the list when
    // the coordinator first looks for it.
    devices->add("usb-a", "Desk Interface");
    buildSwitching();
    coordinator->updateMonitoring();
    test::LogCapture log;

    setBusDevice(AudioBus::a, "usb-a");
    EXPECT_TRUE(player(AudioBus::a).running());
    EXPECT_EQ(output(AudioBus::a).device, "usb-a");
    // The bus player itself stays at full volume, as a bus's own level is passed to the switcher.
    EXPECT_FLOAT_EQ(player(AudioBus::a).volume(), 1.0f);
    EXPECT_EQ(coordinator->monitoring().snapshot()->busDevices, (std::map<AudioBus, std::string>{{AudioBus::a, "usb-a"}}));
    EXPECT_FALSE(player(AudioBus::b).running());

    // Two lines are expected from one unplugging: the loss of the device that was playing, then
    // the failed attempt to find it again.
    unplug("usb-a");
    EXPECT_FALSE(player(AudioBus::a).running());
    EXPECT_TRUE(coordinator->monitoring().snapshot()->busDevices.empty());
    EXPECT_EQ(count(log, "Bus A: its output device was disconnected"), 1);
    EXPECT_EQ(count(log, "Bus A: its output device is not connected"), 1);
    // Each later change of the list tries it again.
    plug("usb-other", "Other");
    EXPECT_EQ(count(log, "Bus A: its output device was disconnected"), 1);
    EXPECT_EQ(count(log, "Bus A: its output device is not connected"), 2);
    EXPECT_FALSE(player(AudioBus::a).running());

    // The successful return logs no further "not connected" line, so that count stays at 2.
    plug("usb-a", "Desk Interface");
    EXPECT_TRUE(player(AudioBus::a).running());
    EXPECT_EQ(coordinator->monitoring().snapshot()->busDevices.at(AudioBus::a), "usb-a");
    EXPECT_EQ(count(log, "Bus A: its output device is not connected"), 2);
    // Bus B has no device chosen, and that is not worth a message however often the list changes.
    EXPECT_FALSE(mentions(log, "Bus B"));

    // A bus player that stopped for another reason while its device is there plays again.
    output(AudioBus::a).configurationChanged();
    EXPECT_FALSE(player(AudioBus::a).running());
    coordinator->updateMonitoring();
    EXPECT_TRUE(player(AudioBus::a).running());

    // Taking the device away in the mixer silences the bus.
    setBusDevice(AudioBus::a, std::nullopt);
    EXPECT_FALSE(player(AudioBus::a).running());
    EXPECT_TRUE(coordinator->monitoring().snapshot()->busDevices.empty());
}

TEST_F(MonitoringTest, ABusDeviceThatIsNotThereLeavesTheBusSilent) {
    buildSwitching();
    test::LogCapture log;
    // This device was never added to the list, so the bus has a choice that can't be met.
    setBusDevice(AudioBus::b, "usb-b");
    EXPECT_FALSE(player(AudioBus::b).running());
    EXPECT_TRUE(coordinator->monitoring().snapshot()->busDevices.empty());
    EXPECT_TRUE(log.contains("Bus B: its output device is not connected"));
    // Another tick must not start the player on some other output: unlike the headphones, a bus
    // has no fallback.
    coordinator->updateMonitoring();
    EXPECT_FALSE(player(AudioBus::b).running());
}

TEST_F(MonitoringTest, TheHeadphonesFallBackToTheDefaultOutputAndTakeTheirDeviceBack) {
    state->settings().monitorOutputDeviceUID.set(std::string("usb-phones"));
    buildSwitching();
    state->settings().monitorLive.set(true);
    test::LogCapture log;
    coordinator->publishStatus();
    EXPECT_TRUE(log.contains("Headphones: the chosen device is not connected; playing on this computer's output"));
    // std::in_place builds the outer optional with an empty one inside it, meaning "routed to the
    // default output". Passing plain std::nullopt would make the outer one empty, which means "not
    // routed yet".
    EXPECT_EQ(coordinator->monitoring().snapshot()->headphoneDevice, std::optional<std::optional<std::string>>(std::in_place, std::nullopt));
    EXPECT_EQ(playing(), "P");
    EXPECT_EQ(devices->observerCount(), 1u);

    plug("usb-phones", "USB Phones");
    EXPECT_TRUE(log.contains("Headphones play on USB Phones"));
    EXPECT_EQ(coordinator->monitoring().snapshot()->headphoneDevice, std::optional<std::optional<std::string>>(std::in_place, "usb-phones"));
    for (Headphone which : {Headphone::program, Headphone::solo, Headphone::previewSolo, Headphone::review})
        EXPECT_EQ(output(which).device, "usb-phones") << int(which);
    // The running Program player moved with it.
    EXPECT_EQ(playing(), "P");
    // The first start was on the default output and the second on the USB device, so a running
    // player is started again when its device changes.
    EXPECT_EQ(output(Headphone::program).starts, 2);

    // The same device again changes nothing.
    const int selects = output(Headphone::program).selects;
    coordinator->monitorOutputChanged();
    plug("usb-other", "Other");
    EXPECT_EQ(output(Headphone::program).selects, selects);

    // The fallback message is now logged a second time, the first having come at the start when
    // the device was missing.
    unplug("usb-phones");
    EXPECT_EQ(output(Headphone::review).device, std::nullopt);
    EXPECT_EQ(count(log, "Headphones: the chosen device is not connected; playing on this computer's output"), 2);

    // Without a choice the headphones play on the default output, named as such.
    state->settings().monitorOutputDeviceUID.set(std::nullopt);
    // The device is connected again but no longer chosen, so the headphones must stay on the
    // default output.
    plug("usb-phones", "USB Phones");
    EXPECT_EQ(output(Headphone::program).device, std::nullopt);
}

TEST_F(MonitoringTest, SteadyRoutingAsksTheSystemNothingAndRebuildsNoOutput) {
    // Both devices are in the list before the build, so the routing settles without any change of
    // the list.
    devices->add("usb-a", "Desk Interface");
    devices->add("usb-phones", "USB Phones");
    state->settings().monitorOutputDeviceUID.set(std::string("usb-phones"));
    const Uuid cam2 = monitorTwoInputs();
    state->settings().monitorLive.set(true);
    state->mediaModel.soloInputs.set({cam2});
    setBusDevice(AudioBus::a, "usb-a");
    coordinator->updateMonitoring();
    ASSERT_EQ(playing(), "S");
    ASSERT_TRUE(player(AudioBus::a).running());

    // The baselines are read only after solo and bus A are known to be running, so the queries and
    // starts needed to get there don't count.
    const int64_t queries = devices->listQueries;
    std::vector<std::pair<int, int>> before;
    for (const auto& output : outputs) before.emplace_back(output->selects, output->starts);
    // Fifty ticks make a cost paid on each tick show up clearly in the counters compared below.
    for (int tick = 0; tick < 50; ++tick) coordinator->updateMonitoring();
    EXPECT_EQ(devices->listQueries, queries);
    for (size_t i = 0; i < outputs.size(); ++i)
        EXPECT_EQ(std::pair(outputs[i]->selects, outputs[i]->starts), before[i]) << "output " << i;
}

TEST_F(MonitoringTest, AListChangeAfterTheCoordinatorIsGoneDoesNothing) {
    buildSwitching();
    coordinator->updateMonitoring();
    // Shows that the coordinator did register, which gives the count of 0 further down its
    // meaning.
    ASSERT_EQ(devices->observerCount(), 1u);
    test::LogCapture log;
    // Announced while it lives, handled after it is gone.
    devices->announceChange();
    // The announcement is already queued when the coordinator goes, so draining runs its handler
    // with nothing left to route.
    coordinator.reset();
    executor.drain();
    EXPECT_FALSE(mentions(log, "Headphones"));
    // The coordinator took its observer with it, so the second announcement has nobody to reach.
    EXPECT_EQ(devices->observerCount(), 0u);
    devices->announceChange();
    executor.drain();
    EXPECT_FALSE(mentions(log, "Headphones"));
}

}  // namespace
}  // namespace velmorant
