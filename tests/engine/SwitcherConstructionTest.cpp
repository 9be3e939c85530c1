// Building the switcher around input 1 from the settings: when input 1 needs it, Live and
// Preview carried over from the model, refused inputs, placeholders for missing devices and
// media sources, and devices swapped in and out as the device list changes.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "SwitcherFixture.h"
#include "EngineCoordinatorTestAccess.h"
#include "audio/support/FakeAudioOutputDirectory.h"
#include "capture/CaptureSession.h"
#include "capture/PlaceholderCaptureDevice.h"
#include "replay/ReplayInputDevice.h"
#include "capture/MockCaptureDevice.h"
#include "settings/AppSettings.h"
#include "capture/CaptureDeviceManager.h"
#include "switcherservice/SwitcherService.h"

namespace velmorant {
namespace {

// Adds two helpers to the switcher fixture: one builds a switcher directly from the settings and
// the model, the other tells a placeholder from a real device.
class SwitcherConstructionTest : public test::SwitcherFixture {
protected:
    // Returns a switcher that the coordinator has not taken into use, so a test can build several
    // and compare them. Without an argument the test pattern is input 1.
    std::shared_ptr<Switcher> build(std::shared_ptr<CaptureDevice> primary = nullptr) {
        return EngineCoordinatorTestAccess::makeSwitcher(*coordinator, primary ? primary : pattern,
                                                         state->settings().captureConfiguration());
    }
    // Gives an empty text for a real device, so comparing with a reason also proves that the input
    // holds a placeholder.
    static std::string reasonOf(const SwitcherInput& input) {
        const auto* placeholder = dynamic_cast<const PlaceholderCaptureDevice*>(input.device.get());
        return placeholder ? placeholder->reason() : "";
    }
};

TEST_F(SwitcherConstructionTest, InputOneNeedsTheSwitcherForPreviewSavedInputsOrAMediaSource) {
    buildSwitching();
    struct Case {
        const char* name;
        bool startsInPreview;
        bool savedInput;
        bool mediaSelected;
        bool needs;
    };
    const Case cases[] = {
        {"plain camera", false, false, false, false},
        {"inputs start in Preview", true, false, false, true},
        {"a saved input", false, true, false, true},
        {"media source as input 1", false, false, true, true},
        {"everything", true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All three settings are written in every round, and the saved inputs are cleared before
        // one is added, so no row inherits anything from the row before.
        state->settings().inputsStartInPreview.set(c.startsInPreview);
        state->settings().switcherInputs.set({});
        if (c.savedInput) save("Cam 2", second->info().id);
        // The random ID names nothing in the media library. That the device ID is a media one is
        // enough to need the switcher.
        state->settings().selectedDeviceID.set(c.mediaSelected ? mediaID(Uuid::random().toString())
                                                               : pattern->info().id);
        EXPECT_EQ(coordinator->switcherService().inputOneNeedsSwitcher(), c.needs);
    }
}

TEST_F(SwitcherConstructionTest, LiveAndPreviewComeOverFromTheModelOnlyForRealInputs) {
    auto thirdCamera = std::make_shared<test::OtherCamera>(std::make_shared<MockCaptureDevice>(
        MockCaptureDevice::Source::testPattern(), state->settings().captureConfiguration().format));
    buildSwitching();
    const auto two = save("Cam 2", second->info().id);
    const auto three = save("Cam 3", thirdCamera->info().id);
    const Uuid one = SwitcherInputSetting::primaryID;
    // Stands for an input the model remembers but the settings no longer list.
    const Uuid stale = Uuid::random();
    struct Case {
        const char* name;
        bool startsInPreview;
        bool threeListed;
        std::optional<Uuid> modelLive, modelPreview;
        std::optional<Uuid> live, preview;
    };
    // If the remembered Live is usable, it stays. If not, input 1 goes live only when inputs start
    // live. Preview keeps a usable remembered input; otherwise it takes input 2 while input 1 is
    // live, or input 1 while nothing is.
    const Case cases[] = {
        {"rebuild keeps both", true, true, three.id, two.id, three.id, two.id},
        {"a placeholder is not put live", true, false, three.id, two.id, std::nullopt, two.id},
        {"placeholder, inputs start live", false, false, three.id, two.id, one, two.id},
        {"nothing shown, inputs start live", false, true, std::nullopt, std::nullopt, one, two.id},
        {"nothing shown, inputs start in Preview", true, true, std::nullopt, std::nullopt, std::nullopt, one},
        {"remembered Live is no longer an input", true, true, stale, stale, std::nullopt, one},
        {"remembered Live gone, inputs start live", false, true, stale, std::nullopt, one, two.id},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state->settings().inputsStartInPreview.set(c.startsInPreview);
        // Leaving out the third camera turns its saved input into a placeholder, which may be
        // remembered as Live but is not put there.
        listed->set(c.threeListed ? std::vector<std::shared_ptr<CaptureDevice>>{pattern, second, thirdCamera}
                                  : std::vector<std::shared_ptr<CaptureDevice>>{pattern, second});
        SwitcherState shown;
        shown.liveID = c.modelLive;
        shown.previewID = c.modelPreview;
        // The model has to be filled before build(), which reads Live and Preview from it.
        state->switcher.set(shown);
        const auto switcher = build();
        // The same three names in every row: an input whose device is missing keeps its place and
        // its saved name.
        EXPECT_EQ(test::SwitcherFixture::inputNames(*switcher),
                  (std::vector<std::string>{"Test Pattern Generator", "Cam 2", "Cam 3"}));
        EXPECT_EQ(switcher->state().liveID, c.live);
        EXPECT_EQ(switcher->state().previewID, c.preview);
        EXPECT_EQ(switcher->startsInPreview(), c.startsInPreview);
    }
}

TEST_F(SwitcherConstructionTest, RefusedInputsRaiseAWarningAndKeepTheirStoredEntry) {
    buildSwitching();
    // Uses the device that is already input 1, so it is refused as a duplicate and does not take
    // up one of the eight places.
    save("Twice", pattern->info().id);
    // Input 1 and seven saved inputs fill the switcher; the eighth saved one is the ninth.
    for (int i = 2; i <= 9; ++i)
        save("Cam " + std::to_string(i), CaptureDeviceID{CaptureManufacturer::mock, "cam-" + std::to_string(i)});
    // With footage the replay input comes on top of the eight.
    state->engine.mutate([](EngineStatus& status) { status.captureState = CaptureState::capturing(); });
    // Copied before the build, to show at the end that a refused input is still stored and can be
    // tried again later.
    const auto stored = state->settings().switcherInputs();

    const auto switcher = build();
    const auto names = test::SwitcherFixture::inputNames(*switcher);
    // Input 1 and Cam 2 to Cam 8 make eight, and the replay input is the ninth. Cam 9 is refused
    // although the replay input gets in, because that one does not count towards the limit.
    ASSERT_EQ(names.size(), 9u);
    EXPECT_EQ(names[7], "Cam 8");
    EXPECT_EQ(names.back(), "Vazaro");
    EXPECT_EQ(switcher->inputs().back()->id, ReplayInputDevice::inputID);
    const auto alerts = state->alertsModel.alerts();
    ASSERT_EQ(alerts.size(), 2u);
    for (const auto& alert : alerts) EXPECT_EQ(alert.severity, OperatorAlert::Severity::warning);
    EXPECT_EQ(alertTexts(), (std::vector<std::string>{"Could not add Twice | Twice is already an input.",
                                                      "Could not add Cam 9 | The switcher takes up to 8 inputs."}));
    EXPECT_EQ(state->settings().switcherInputs(), stored);
}

TEST_F(SwitcherConstructionTest, MissingDevicesAndMediaBecomePlaceholdersWithTheirReason) {
    buildSwitching();
    // The last argument marks the asset as missing: it is in the library, but it cannot be played.
    const auto& missingAsset = media->add("Gone", MediaKind::video, true);
    // A playlist that exists but whose only item is missing. It has to be treated like a source
    // that is gone.
    MediaPlaylist allMissing;
    allMissing.items.push_back(PlaylistItem{Uuid::random(), missingAsset.id});
    media->playlists[allMissing.id] = allMissing;
    save("Unplugged", CaptureDeviceID{CaptureManufacturer::mock, "unplugged"});
    save("Not an id", mediaID("not-a-uuid"));
    save("Missing asset", mediaID(missingAsset.id.toString()));
    save("Nothing playable", mediaID(allMissing.id.toString()));
    save("Unknown source", mediaID(Uuid::random().toString()));

    const auto switcher = build();
    const auto inputs = switcher->inputs();
    // Input 1 and the five saved ones. None is dropped, whatever the reason its source cannot be
    // used.
    ASSERT_EQ(inputs.size(), 6u);
    EXPECT_EQ(reasonOf(*inputs[1]), "Not connected");
    // Inputs 2 to 5 are the four media cases: a malformed ID, a missing asset, a playlist with
    // nothing playable and an unknown ID. All four give the same reason.
    for (size_t i = 2; i < inputs.size(); ++i) {
        SCOPED_TRACE(inputs[i]->name());
        EXPECT_EQ(reasonOf(*inputs[i]), "Missing from Media");
        EXPECT_EQ(inputs[i]->device->info().modelName, "Missing from Media");
        EXPECT_EQ(inputs[i]->device->info().name, inputs[i]->name());
    }
    EXPECT_EQ(media->devicesMade, 0);
    // A missing source shows on the input itself and raises no alert, unlike a refused input.
    EXPECT_TRUE(state->alertsModel.alerts().empty());
}

TEST_F(SwitcherConstructionTest, MediaSourcesPlayThroughOneKeptDevicePerSource) {
    buildSwitching();
    const auto& still = media->add("Logo", MediaKind::image);
    const auto& clip = media->add("Clip", MediaKind::video);
    const auto& gone = media->add("Gone", MediaKind::video, true);
    MediaPlaylist loop;
    loop.name = "Loop";
    loop.loopAll = false;
    // One playable and one missing item, so the device's playlist should come out with a single
    // item.
    loop.items = {PlaylistItem{Uuid::random(), clip.id}, PlaylistItem{Uuid::random(), gone.id}};
    media->playlists[loop.id] = loop;
    // The options are stored under the source's ID as text. Here looping is on, against the
    // playlist's own flag, and auto play is off.
    state->settings().mediaInputOptions.set({{loop.id.toString(), MediaInputOptions{true, false}}});
    const auto stillInput = save("Still", mediaID(still.id.toString()));
    const auto loopInput = save("Loop input", mediaID(loop.id.toString()));

    const auto first = build();
    const auto stillDevice = std::dynamic_pointer_cast<MediaInputDevice>(input(*first, stillInput.id)->device);
    const auto loopDevice = std::dynamic_pointer_cast<MediaInputDevice>(input(*first, loopInput.id)->device);
    ASSERT_TRUE(stillDevice && loopDevice);
    const MediaPlaylist stillList = stillDevice->playlist();
    ASSERT_EQ(stillList.items.size(), 1u);
    EXPECT_EQ(stillList.items[0].assetID, still.id);
    // A still has no length of its own, so it is played as a one-item playlist of 24 × 60 × 60 =
    // 86,400 s that then holds its last frame.
    EXPECT_EQ(stillList.items[0].durationOverride, 86400.0);
    EXPECT_EQ(stillList.name, "Logo");
    EXPECT_FALSE(stillList.loopAll);
    EXPECT_EQ(stillList.endAction, PlaylistEndAction::holdLastFrame);
    EXPECT_TRUE(stillDevice->autoPlay()) << "without stored options a media input plays when shown";
    const MediaPlaylist loopList = loopDevice->playlist();
    ASSERT_EQ(loopList.items.size(), 1u) << "the missing asset is left out";
    EXPECT_TRUE(loopList.loopAll) << "stored loops replaces the playlist's own";
    EXPECT_FALSE(loopDevice->autoPlay());

    // A rebuild uses the same devices, brought up to date.
    state->settings().mediaInputOptions.set({});
    // The first switcher still exists here, and both share the devices. The cleared options are
    // applied to the kept devices during this build.
    const auto rebuilt = build();
    EXPECT_EQ(input(*rebuilt, stillInput.id)->device, stillDevice);
    EXPECT_EQ(input(*rebuilt, loopInput.id)->device, loopDevice);
    EXPECT_EQ(media->devicesMade, 2);
    // With no stored option the playlist's own flag counts again, and it is still off.
    EXPECT_FALSE(loopDevice->playlist().loopAll);
    EXPECT_TRUE(loopDevice->autoPlay());

    // Changed options: loops set, then none again (the library playlist's own flag).
    state->settings().mediaInputOptions.set({{loop.id.toString(), MediaInputOptions{true, true}}});
    coordinator->mediaInputOptionsChanged(loop.id);
    EXPECT_TRUE(loopDevice->playlist().loopAll);
    media->playlists[loop.id].loopAll = true;
    // Options are stored, but without a choice for looping, so the library's flag decides while
    // auto play still comes from the options.
    state->settings().mediaInputOptions.set({{loop.id.toString(), MediaInputOptions{std::nullopt, false}}});
    coordinator->mediaInputOptionsChanged(loop.id);
    EXPECT_TRUE(loopDevice->playlist().loopAll);
    EXPECT_FALSE(loopDevice->autoPlay());
    media->playlists[loop.id].loopAll = false;
    // Looping was already on before the step above, so only switching the library's flag off shows
    // that the device really follows it.
    coordinator->mediaInputOptionsChanged(loop.id);
    EXPECT_FALSE(loopDevice->playlist().loopAll);
}

TEST_F(SwitcherConstructionTest, AMediaSourceAsInputOneRunsInTheSwitcher) {
    buildSwitching();
    const auto& clip = media->add("Opener", MediaKind::video);
    // Preview start is switched off, which leaves the media source as the only reason to need the
    // switcher.
    state->settings().inputsStartInPreview.set(false);
    state->settings().selectedDeviceID.set(mediaID(clip.id.toString()));
    EXPECT_TRUE(coordinator->switcherService().inputOneNeedsSwitcher());
    const auto device = coordinator->switcherService().inputOneDevice(mediaID(clip.id.toString()));
    ASSERT_TRUE(std::dynamic_pointer_cast<MediaInputDevice>(device));
    // Asking twice gives the same device, so the source is not opened a second time.
    EXPECT_EQ(coordinator->switcherService().inputOneDevice(mediaID(clip.id.toString())), device);
    // For input 1 an invalid or unknown media ID gives no device at all, where a saved input would
    // get a placeholder.
    EXPECT_EQ(coordinator->switcherService().inputOneDevice(mediaID("12345")), nullptr);
    EXPECT_EQ(coordinator->switcherService().inputOneDevice(mediaID(Uuid::random().toString())), nullptr);
}

TEST_F(SwitcherConstructionTest, TheFirstSwitcherStartsWatchingTheSoundOutputsOnce) {
    auto outputs = std::make_shared<test::FakeAudioOutputDirectory>();
    // Has to be set before buildSwitching(), so that the coordinator made there uses this
    // directory.
    audioOutputs = outputs;
    buildSwitching();
    EXPECT_EQ(outputs->observerCount(), 0u);
    build();
    build();
    // Two switchers were built but only one observer was added, so a single change is not handled
    // twice.
    EXPECT_EQ(outputs->observerCount(), 1u);
    test::LogCapture log;
    outputs->announceChange();
    executor.drain();
    // The headphones are placed on the (default) output at the first change.
    EXPECT_TRUE(log.contains("Headphones play on this computer's output"));
    coordinator.reset();
    // The test still owns the directory after the coordinator is gone, so it can see that the
    // observer was removed.
    EXPECT_EQ(outputs->observerCount(), 0u);
}

TEST_F(SwitcherConstructionTest, OnlyTheSwitcherInUseWritesTheModel) {
    state->settings().inputsStartInPreview.set(false);
    buildSwitching();
    save("Cam 2", second->info().id);
    // Built but never taken into use (as by an adoption that failed): its reports are stale.
    const auto spare = build();
    // A cut changes what is live in the spare switcher and would show in the model if its reports
    // were accepted.
    spare->cut();
    executor.drain();
    EXPECT_EQ(state->switcher(), SwitcherState{});
}

TEST_F(SwitcherConstructionTest, AnUnpluggedInputKeepsItsPlaceAndComesBackWithItsNameAndStrip) {
    // Lets the inputs run without a recording, so that a switcher is in use and devices really
    // start.
    state->settings().monitorInputsWhenIdle.set(true);
    listed->set({pattern});
    // The second camera is taken off the list before the coordinator is built, so its saved input
    // starts out as a placeholder.
    state->deviceManager->refresh();
    buildSwitching();
    auto saved = save("Wide", second->info().id);
    saved.audio.gainDB = -6;
    saved.audio.muted = true;
    // save() stored the input without these sound settings, so the changed copy is written back as
    // the only entry.
    state->settings().switcherInputs.set({saved});
    coordinator->restartMonitor();
    ASSERT_TRUE(drainUntil([&] { return switcher() && pattern->isCapturing(); }));
    auto wide = input(*switcher(), saved.id);
    ASSERT_TRUE(wide);
    EXPECT_EQ(reasonOf(*wide), "Not connected");

    // Plays through one change of the device list: new devices, refresh, then the coordinator is
    // told. The input is looked up again afterwards, so the checks read what the switcher holds
    // after the change.
    const auto plug = [&](std::vector<std::shared_ptr<CaptureDevice>> devices) {
        listed->set(std::move(devices));
        state->deviceManager->refresh();
        coordinator->devicesChanged(state->deviceManager->deviceInfos());
        return input(*switcher(), saved.id);
    };
    wide = plug({pattern, second});
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->device, second);
    EXPECT_EQ(wide->name(), "Wide");
    EXPECT_EQ(wide->audioSetting(), saved.audio);
    // Swapping the camera in is not enough; it also has to be started, which happens a little
    // later.
    ASSERT_TRUE(drainUntil([&] { return second->isCapturing(); }));

    wide = plug({pattern});
    EXPECT_EQ(reasonOf(*wide), "Not connected");
    // The placeholder carries the ID of the missing camera, so the input still says which device
    // belongs to it.
    EXPECT_EQ(wide->device->info().id, second->info().id);
    EXPECT_EQ(wide->name(), "Wide");
    EXPECT_EQ(wide->audioSetting(), saved.audio);
    // Changes to one input leave input 1 on its own device.
    EXPECT_EQ(input(*switcher(), SwitcherInputSetting::primaryID)->device, pattern);
    ASSERT_TRUE(drainUntil([&] { return state->switcher().inputs.size() == 2; }));
    EXPECT_EQ(state->switcher().inputs[1].name, "Wide");
}

}  // namespace
}  // namespace velmorant
