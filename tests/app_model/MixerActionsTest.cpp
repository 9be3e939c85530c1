// The mixer, per-input switcher-audio and overlay-slot actions: their rules as plain functions,
// and the model's actions over an in-memory settings store with the engines faked (one with a
// real Program bus).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <mutex>

#include "AppTestSupport.h"
#include "app/MixerActions.h"
#include "app/SwitcherMeters.h"
#include "audio/StereoMeter.h"
#include "capture/DisplayFrame.h"
#include "program/ProgramBus.h"
#include "program/ProgramOutput.h"
#include "replay/ReplayInputDevice.h"

namespace velmorant {
namespace {

// NaN compares false with everything, so a plain clamp would let it through, and an equality check
// on it would fail even against itself. The tests therefore expect the finite level that replaces
// it.
constexpr double nanMixer = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// The inputs share a number and a name, because the tests tell them apart only by id and by the
// buses they feed.
SwitcherInputState input(const Uuid& id, std::set<AudioBus> buses = {AudioBus::master}) {
    SwitcherInputState state;
    state.id = id;
    state.number = 1;
    state.name = "Cam";
    state.audio.buses = std::move(buses);
    return state;
}

// The id is left as MediaAsset makes it; a test that wants two assets with one id copies it
// across.
MediaAsset asset(const std::string& name, bool missing = false) {
    MediaAsset made;
    made.name = name;
    made.missing = missing;
    return made;
}

TitleContent title(std::string line1, std::string line2) {
    TitleContent made;
    made.line1 = std::move(line1);
    made.line2 = std::move(line2);
    return made;
}

// ---- Rules.

TEST(MixerRules, TheMasterLevelIsClampedAndNotANumberIsSilence) {
    // The stored range is -60 to +10 with both ends included. Infinities go to the end on their
    // side, while NaN has no side and is treated as silence, -60.
    const std::vector<std::pair<double, double>> cases{
        {-80, -60}, {12, 10}, {-6, -6}, {-60, -60}, {10, 10}, {nanMixer, -60}, {infinity, 10}, {-infinity, -60}};
    for (const auto& [given, stored] : cases)
        EXPECT_EQ(MixerActions::clampedMasterLevel(given), stored) << given;
}

// The result is a whole new mixer, or nullopt when the bus cannot be edited this way. Master is
// refused here because its level is held in masterDB and not in a bus output.
TEST(MixerRules, ABusOutputIsReplacedWholeUnclampedButNeverWithALevelThatIsNotFinite) {
    AudioMixerSettings mixer;
    mixer.masterDB = -3;
    // Bus B and the master level get distinct values so that the checks after editing bus A can
    // show that both were left alone.
    mixer.busB = {-12, true, "hdmi"};
    EXPECT_EQ(MixerActions::withBusOutput(mixer, AudioBus::master, {5, true, "usb"}), std::nullopt);

    const auto a = MixerActions::withBusOutput(mixer, AudioBus::a, {14, true, "usb"});
    ASSERT_TRUE(a);
    EXPECT_EQ(a->busA, (AudioBusOutput{14, true, "usb"}));  // above +10: not clamped here
    EXPECT_EQ(a->busB, mixer.busB);
    EXPECT_EQ(a->masterDB, -3);

    // The device and mute of an output whose level is not a number survive; the level is silence.
    for (const double gain : {nanMixer, infinity, -infinity}) {
        // Here +infinity becomes -60 too, unlike the master level, where it becomes +10. This path
        // does not clamp, so a non-finite level has no upper end to go to.
        const auto b = MixerActions::withBusOutput(mixer, AudioBus::b, {gain, false, "phones"});
        ASSERT_TRUE(b);
        EXPECT_EQ(b->busB, (AudioBusOutput{-60, false, "phones"})) << gain;
    }
}

TEST(MixerRules, OnlyBusesWithADeviceOrAFeedAreShown) {
    AudioMixerSettings mixer;
    std::vector<SwitcherInputState> inputs{input(Uuid::random()), input(Uuid::random())};
    using Buses = std::vector<AudioBus>;
    EXPECT_EQ(MixerActions::mixerBusesShown(mixer, inputs), Buses{AudioBus::master});

    // One input feeding bus B is enough to show it, even though bus B has no device.
    inputs[1].audio.buses = {AudioBus::master, AudioBus::b};
    EXPECT_EQ(MixerActions::mixerBusesShown(mixer, inputs), (Buses{AudioBus::master, AudioBus::b}));

    // The reverse also holds: a device alone shows bus A with nothing feeding it. The list keeps
    // the order master, A, B, whichever reason brought a bus in.
    mixer.busA.deviceUID = "usb";
    EXPECT_EQ(MixerActions::mixerBusesShown(mixer, inputs), (Buses{AudioBus::master, AudioBus::a, AudioBus::b}));

    // The replay input feeds like any other.
    mixer.busA.deviceUID.reset();
    inputs[1].audio.buses = {AudioBus::master};
    inputs.push_back(input(ReplayInputDevice::inputID, {AudioBus::a}));
    EXPECT_EQ(MixerActions::mixerBusesShown(mixer, inputs), (Buses{AudioBus::master, AudioBus::a}));
}

// Auto-mix on gives the mode follow, and off gives on. An input that was off would suddenly be
// heard when its mode becomes on, so it is muted in that step; in the other rows the mute flag is
// carried over.
TEST(MixerRules, AutoMixAndMuteKeepAnInputThatWasOffSilentOrTurnItOn) {
    using Mode = SwitcherAudioMode;
    // Both tables share this type. The mute rows leave autoMixOn false and it is not read for
    // them.
    struct Case {
        const char* what;
        Mode mode;
        bool muted;
        bool autoMixOn;
        Mode mode2;
        bool muted2;
    };
    const std::vector<Case> autoMix{
        {"off, auto-mix off: mixed but muted", Mode::off, false, false, Mode::on, true},
        {"follow, auto-mix off: mute kept", Mode::follow, false, false, Mode::on, false},
        {"follow muted, auto-mix off: mute kept", Mode::follow, true, false, Mode::on, true},
        {"on muted, auto-mix on: mute kept", Mode::on, true, true, Mode::follow, true},
        {"off, auto-mix on", Mode::off, false, true, Mode::follow, false},
    };
    for (const Case& c : autoMix) {
        // The gain and the buses are set explicitly so that losing either one during the mode
        // change would show up.
        SwitcherAudioSetting audio(c.mode, -4, c.muted);
        audio.buses = {AudioBus::master, AudioBus::a};
        const SwitcherAudioSetting changed = MixerActions::withAutoMix(audio, c.autoMixOn);
        EXPECT_EQ(changed.mode, c.mode2) << c.what;
        EXPECT_EQ(changed.muted, c.muted2) << c.what;
        EXPECT_EQ(changed.gainDB, -4) << c.what;
        EXPECT_EQ(changed.buses, audio.buses) << c.what;
    }

    // An off input is already silent, so the mute button makes it audible: mode on and mute
    // cleared. Its stored flag is not what decides: a plain flip of the others' kind would leave
    // the mode off.
    const std::vector<Case> mute{
        {"off: switched on, unmuted", Mode::off, true, false, Mode::on, false},
        {"on: flips", Mode::on, false, false, Mode::on, true},
        {"on muted: flips", Mode::on, true, false, Mode::on, false},
        {"follow: flips", Mode::follow, false, false, Mode::follow, true},
    };
    for (const Case& c : mute) {
        const SwitcherAudioSetting changed = MixerActions::withMuteToggled(SwitcherAudioSetting(c.mode, 0, c.muted));
        EXPECT_EQ(changed.mode, c.mode2) << c.what;
        EXPECT_EQ(changed.muted, c.muted2) << c.what;
    }
}

TEST(OverlayRules, NamesSayWhatASlotShows) {
    MediaAsset clip = asset("Logo"), gone = asset("Sponsor", true), twin = asset("Second");
    // The twin has the clip's id but another name, so a lookup that took the last match would
    // answer "Second".
    twin.id = clip.id;
    const std::vector<MediaAsset> assets{clip, gone, twin};
    auto slot = [](std::optional<OverlayContent> content) { return OverlaySetting{2, std::move(content), true}; };
    // An empty slot has no name at all, while a title made only of spaces and tabs is named "Empty
    // title". The lines are trimmed before they are joined, so " Anna Berg " loses its outer
    // spaces. An asset marked missing keeps its name with a suffix; an unknown id has no name to
    // show.
    const std::vector<std::pair<OverlaySetting, std::optional<std::string>>> cases{
        {slot(std::nullopt), std::nullopt},
        {slot(OverlayContent::media(clip.id)), "Logo"},  // the first asset of the id
        {slot(OverlayContent::media(gone.id)), "Sponsor (missing)"},
        {slot(OverlayContent::media(Uuid::random())), "Missing from Media"},
        {slot(OverlayContent::title(title(" \t", "  "))), "Empty title"},
        {slot(OverlayContent::title(title(" Anna Berg ", "Host"))), "Anna Berg — Host"},
    };
    for (const auto& [setting, name] : cases) EXPECT_EQ(MixerActions::overlayName(setting, assets), name);
}

TEST(OverlayRules, SlotEditsStoreFourNormalisedSlotsAndIgnoreOtherNumbers) {
    // A list that breaks the four-slot shape in three ways: slot 3 appears twice, 7 is outside the
    // range, and 1, 2 and 4 are absent.
    const std::vector<OverlaySetting> irregular{
        {3, OverlayContent::media(Uuid::random()), false}, {7, std::nullopt, false}, {3, std::nullopt, true}};
    // Reading works on the list as it stands. The first entry for a number wins, 7 is found
    // because it is there, and an absent slot 1 reads as empty with fades on.
    EXPECT_EQ(MixerActions::overlaySetting(irregular, 3), irregular[0]);
    EXPECT_EQ(MixerActions::overlaySetting(irregular, 7), irregular[1]);
    EXPECT_EQ(MixerActions::overlaySetting(irregular, 1), (OverlaySetting{1, std::nullopt, true}));

    // Edits accept only 1 to 4. Number 7 is refused although the list has an entry for it, and
    // nullopt tells the caller to store nothing.
    for (const int outside : {0, 5, 7, -1}) {
        EXPECT_EQ(MixerActions::withOverlayContent(irregular, outside, std::nullopt), std::nullopt) << outside;
        EXPECT_EQ(MixerActions::withOverlayFades(irregular, outside, true), std::nullopt) << outside;
    }

    // The edit also tidies the list. Slot 3 keeps fades false from its first entry and loses its
    // content, the second 3 and the 7 are dropped, and the absent slots come back as empty with
    // fades on.
    const auto emptied = MixerActions::withOverlayContent(irregular, 3, std::nullopt);
    ASSERT_TRUE(emptied);
    EXPECT_EQ(*emptied, (std::vector<OverlaySetting>{{1, std::nullopt, true},
                                                     {2, std::nullopt, true},
                                                     {3, std::nullopt, false},
                                                     {4, std::nullopt, true}}));
    // Slot 3 sits at index 2 of the tidied list. Changing the fade flag must leave the content of
    // the first entry in place.
    const auto fading = MixerActions::withOverlayFades(irregular, 3, true);
    ASSERT_TRUE(fading);
    EXPECT_EQ((*fading)[2], (OverlaySetting{3, irregular[0].content, true}));
}

// ---- The model's actions.

/// Keeps the pictures Program publishes.
class PublishedFrames final : public ProgramOutput {
public:
    // Takes the same mutex as published(), so a reader never sees the vector halfway through a
    // push. A frame without an index is kept as -1 rather than skipped, so that it still counts as
    // published.
    void didOutputFrame(ProgramBus&, const ProgramFrame& frame) override {
        std::lock_guard guard(mutex);
        indexes.push_back(frame.frameIndex.value_or(-1));
    }
    void didOutputAudio(ProgramBus&, const ProgramAudio&) override {}
    void didSwitchTo(ProgramBus&, ProgramSource) override {}
    void programBusAudioDiscontinuity(ProgramBus&) override {}
    std::vector<int64_t> published() {
        std::lock_guard guard(mutex);
        return indexes;
    }

private:
    std::mutex mutex;
    std::vector<int64_t> indexes;
};

class MixerActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        state = test::makeState(store);
        // The calls are cleared after the fake is attached, so that the counts in the tests begin
        // with the test's own actions.
        state->services.forceSet(services);
        services->clearCalls();
    }
    /// Settings read afresh from the same store, as at the next launch.
    std::unique_ptr<AppSettings> relaunchedSettings() const {
        // The new object shares the store but not the memory of the state's settings, so it shows
        // what was really written.
        return std::make_unique<AppSettings>(store, test::testRun());
    }

    std::shared_ptr<InMemoryDefaultsStore> store = std::make_shared<InMemoryDefaultsStore>();
    std::unique_ptr<AppState> state;
    // Shared with the model, so the test can still read the recorded calls after the model's
    // services are set to null.
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
};

TEST_F(MixerActionsTest, TheMasterLevelIsSavedUnderItsKeyAndAppliedOnlyWithServices) {
    state->setMasterLevel(-80);
    EXPECT_EQ(state->settings().audioMixer().masterDB, -60);
    // NaN also ends as -60, the value already stored. The services are told all the same, hence
    // two calls below for two sets.
    state->setMasterLevel(nanMixer);
    EXPECT_EQ(relaunchedSettings()->audioMixer().masterDB, -60);
    ASSERT_TRUE(store->object("audioMixer"));
    EXPECT_EQ(services->count("audioMixerChanged"), 2u);

    // With no services there is nobody to tell, but the level must still be saved: the setting
    // becomes -6 while the call count stays at 2.
    state->services.forceSet(nullptr);
    state->setMasterLevel(-6);
    EXPECT_EQ(relaunchedSettings()->audioMixer().masterDB, -6);
    EXPECT_EQ(services->count("audioMixerChanged"), 2u);
}

TEST_F(MixerActionsTest, BusOutputsAreSavedWholeAndALevelThatIsNotANumberCanBeReadBack) {
    const AudioMixerSettings before = state->settings().audioMixer();
    // Master is refused by the rule, so the settings stay as they were and no call goes out.
    state->setBusOutput(AudioBus::master, {-20, true, "usb"});
    EXPECT_EQ(state->settings().audioMixer(), before);
    EXPECT_TRUE(services->calls().empty());

    state->setBusOutput(AudioBus::a, {-9, true, "usb"});
    // The level is replaced before saving. A stored NaN would make the comparison of the two
    // mixers below fail, since NaN does not equal itself.
    state->setBusOutput(AudioBus::b, {nanMixer, false, "phones"});
    const AudioMixerSettings saved = relaunchedSettings()->audioMixer();
    EXPECT_EQ(saved.busA, (AudioBusOutput{-9, true, "usb"}));
    EXPECT_EQ(saved.busB, (AudioBusOutput{-60, false, "phones"}));
    EXPECT_EQ(state->settings().audioMixer(), saved);
    EXPECT_EQ(services->count("audioMixerChanged"), 2u);
}

TEST_F(MixerActionsTest, MixerStripsFollowTheSwitcherAndAutoMixAndMuteReachTheInputsSetting) {
    const SwitcherInputState primary = input(SwitcherInputSetting::primaryID, {AudioBus::master, AudioBus::b});
    state->switcher.mutate([&](SwitcherState& switcher) { switcher.inputs = {primary}; });
    EXPECT_EQ(state->mixerBusesShown(), (std::vector<AudioBus>{AudioBus::master, AudioBus::b}));

    // The action works on the input it is handed. Off with auto-mix false becomes on and muted, as
    // in the rules table.
    SwitcherInputState off = primary;
    off.audio.mode = SwitcherAudioMode::off;
    state->setAutoMix(false, off);
    EXPECT_EQ(state->settings().switcherPrimaryAudio().mode, SwitcherAudioMode::on);
    EXPECT_TRUE(state->settings().switcherPrimaryAudio().muted);
    // The change has to reach both places, the saved setting and the switcher's own input, or the
    // strip and the setting would disagree.
    EXPECT_EQ(state->switcher().inputs[0].audio, state->settings().switcherPrimaryAudio());

    // Handed the model's own input: the copy is taken before the input is rewritten.
    state->toggleMute(state->switcher().inputs[0]);
    // The input was left on and muted by the step before, so this toggle only clears the mute. The
    // buses must survive both edits.
    EXPECT_EQ(state->settings().switcherPrimaryAudio().mode, SwitcherAudioMode::on);
    EXPECT_FALSE(state->settings().switcherPrimaryAudio().muted);
    EXPECT_EQ(state->settings().switcherPrimaryAudio().buses, primary.audio.buses);
}

TEST_F(MixerActionsTest, AnOverlayGoesIntoItsSlotOfFourAndOtherNumbersChangeNothing) {
    // Starting from an empty stored list makes the first edit build all four slots itself. Setting
    // the list may leave calls behind, so they are cleared afterwards.
    state->settings().overlays.set({});
    services->clearCalls();
    const TitleContent lower = title("Anna Berg", "Host");
    state->setOverlay(2, OverlayContent::title(lower));
    std::vector<OverlaySetting> expected = OverlaySetting::defaults();
    expected[1].content = OverlayContent::title(lower);
    EXPECT_EQ(relaunchedSettings()->overlays(), expected);
    EXPECT_EQ(state->overlayName(2), "Anna Berg — Host");
    // Comparing the whole call list, and not just a count, also shows that nothing else was
    // called.
    EXPECT_EQ(services->calls(), std::vector<std::string>{"syncOverlays()"});

    // Numbers 5 and 0 lie just outside the range on either side; neither the store nor the call
    // list may change.
    state->setOverlay(5, std::nullopt);
    state->setOverlayFades(0, false);
    EXPECT_EQ(state->settings().overlays(), expected);
    EXPECT_EQ(services->calls(), std::vector<std::string>{"syncOverlays()"});

    // The fade flag is stored for the next switch; the engine is not told.
    state->setOverlayFades(4, false);
    expected[3].fades = false;
    EXPECT_EQ(relaunchedSettings()->overlays(), expected);
    EXPECT_EQ(state->overlaySetting(4), expected[3]);
    // Reading a number outside the slots gives an empty slot with that number and fades on, so
    // callers need no separate check.
    EXPECT_EQ(state->overlaySetting(9), (OverlaySetting{9, std::nullopt, true}));
    EXPECT_EQ(state->overlayName(9), std::nullopt);
    EXPECT_EQ(services->calls(), std::vector<std::string>{"syncOverlays()"});

    // Without services the slot is still stored.
    state->services.forceSet(nullptr);
    state->setOverlay(2, std::nullopt);
    EXPECT_EQ(state->overlayName(2), std::nullopt);
    EXPECT_EQ(services->calls(), std::vector<std::string>{"syncOverlays()"});
}

TEST_F(MixerActionsTest, ANewOverlayShowsOnProgramWithoutWaitingForTheNextPicture) {
    ProgramBus bus(std::make_shared<VideoFrameStore>());
    const auto output = std::make_shared<PublishedFrames>();
    Connection listening = bus.connect(output);
    // The fake holds a plain pointer to a bus that lives only in this test body, while the fake
    // itself lives on in the fixture. It is set back to null at the end for that reason.
    services->bus = &bus;

    // Nothing published yet: there is nothing to show again.
    state->setOverlay(1, OverlayContent::title(title("Live", "")));
    EXPECT_TRUE(output->published().empty());

    DisplayFrame frame;
    frame.format.width = 8;
    frame.format.height = 4;
    frame.format.frameRate = FrameRate(1001, 30000);
    frame.pixelBuffer = PixelBuffer::create(PixelFormat::uyvy422, 8, 4);
    frame.frameIndex = 41;
    // Frame 41 goes out because Program shows live. Frame 42 comes from replay and is not
    // published, so a repeat must bring 41 again and not the latest frame submitted.
    bus.submitFrame(frame, ProgramSource::live);
    frame.frameIndex = 42;
    bus.submitFrame(frame, ProgramSource::replay);  // not on Program
    ASSERT_EQ(output->published(), std::vector<int64_t>{41});

    state->setOverlay(1, std::nullopt);
    EXPECT_EQ(output->published(), (std::vector<int64_t>{41, 41}));
    // A number outside the slots neither rebuilds the overlays nor publishes.
    state->setOverlay(6, std::nullopt);
    EXPECT_EQ(output->published(), (std::vector<int64_t>{41, 41}));
    // Only the two edits of slot 1 count; the one for slot 6 was refused.
    EXPECT_EQ(services->count("syncOverlays"), 2u);
    services->bus = nullptr;
}

TEST_F(MixerActionsTest, BusLevelsComeFromTheSwitchersBusMetersAndAreSilentWithoutOne) {
    StereoMeter meterA;
    // The block has a left peak of 0.5 and a right peak of 0.25 at time 10.0. Reading at 10.5
    // finds both peaks still held while the levels have begun to fall, so only the peaks are
    // checked for exact values.
    meterA.record(0.5f, 0.25f, 10.0);
    services->busMeters[AudioBus::a] = &meterA;

    const StereoMeter::Reading heard = switcherBusReading(*state, AudioBus::a, 10.5);
    EXPECT_EQ(heard, meterA.reading(10.5));
    EXPECT_FLOAT_EQ(heard.peakLeft, 0.5f);
    EXPECT_FLOAT_EQ(heard.peakRight, 0.25f);
    EXPECT_GT(heard.left, 0.0f) << "still falling half a second after the block";
    EXPECT_EQ(switcherBusReading(*state, AudioBus::b, 10.5), StereoMeter::Reading{}) << "bus B has no meter";

    // The fake still holds the meter for bus A, so a silent reading here can only come from the
    // model having no services.
    state->services.forceSet(nullptr);
    EXPECT_EQ(switcherBusReading(*state, AudioBus::a, 10.5), StereoMeter::Reading{}) << "without services";
}

}  // namespace
}  // namespace velmorant
