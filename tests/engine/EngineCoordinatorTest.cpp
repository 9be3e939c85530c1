/*
 * Runs a real coordinator against the fixture's model, credential store and temporary folder, with
 * a scheduler and a main executor that move only when a test moves them. Settings are written
 * first, because build() is where the coordinator picks them up. After that, scheduler.advance()
 * fires timers, the timers post tasks, and executor.drain() runs those tasks so that the model can
 * be read. Checking the model before and after a drain shows which work is deferred to the main
 * thread. Dropping the coordinator while tasks are still queued shows what its end cancels.
 */
#include "engine/EngineCoordinator.h"

#include <unistd.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "CoordinatorFixture.h"
#include "support/TestSupport.h"
#include "base/HostTime.h"
#include "ingest/srt/SRTInputSetting.h"
#include "media/ThumbnailService.h"
#include "program/ProgramBus.h"
#include "program/ProgramClock.h"
#include "settings/AppSettings.h"
#include "mediaservice/MediaService.h"

namespace velmorant {
namespace {

class EngineCoordinatorTest : public test::CoordinatorFixture {};

// The whole list is compared, order included, so adding, removing or moving a construction step
// fails here until the list is changed with it.
TEST_F(EngineCoordinatorTest, EnginesAreBuiltAndWiredInTheirFixedOrder) {
    build();
    const std::vector<std::string> expected{
        "fields", "folders", "srtSecret", "presetStore", "thumbnails", "mediaLibrary", "outputWindow",
        "recorder", "inputRecorders", "storage", "storage.providers", "exporter", "clipLibrary",
        "programBus", "programClock", "programClock.gain", "programBus->programClock", "monitorAudio",
        "programMeterOutput", "programClock.start", "monitorSink",
        "session.addSink(monitorSink)", "session.addSink(recorder)", "session.setInputSink(inputRecorders)",
        "monitorVolume", "mediaPlayer", "mediaPreviewBus", "previewPlayer", "previewSolo", "media.callbacks",
        "holdingAutomation", "streamPresets", "programBus.onSourceChange", "onAirTap",
        "task deferredStartup", "task idleMonitor", "storage.start", "session.callbacks", "statusTimer"};
    EXPECT_EQ(steps, expected);

    // The clock was started (its timer starts on its own queue) over the coordinator's bus, into
    // the model's stores.
    EXPECT_EQ(coordinator->programClock()->bus().get(), coordinator->programBus());
    // Comparing addresses proves that the clock writes into the model's own store and not into an
    // equal copy.
    EXPECT_EQ(coordinator->programClock()->monitorStore().get(), &state->programMonitorFrameStore);
    // Program mixes its fades and dissolves, and the clock darkens fade to black.
    EXPECT_TRUE(coordinator->programClock()->hasCompositor());
    coordinator->programBus()->switchTo(ProgramSource::replay, TransitionStyle::dissolve(30));
    EXPECT_TRUE(coordinator->programBus()->isTransitioning());
    EXPECT_NE(coordinator->recorder(), nullptr);
    EXPECT_NE(coordinator->inputRecorders(), nullptr);
    EXPECT_EQ(coordinator->presetDirectory(), folder.path() / "presets");
    EXPECT_EQ(coordinator->mediaDirectory(), folder.path() / "media");
    // The same object, not merely equal contents: secrets the fixture stores later must be visible
    // to the coordinator.
    EXPECT_EQ(&coordinator->credentialStore(), credentials.get());
}

// Both settings are written before build(), so the values checked are the ones the clock starts
// with.
TEST_F(EngineCoordinatorTest, TheClockTakesItsGainAndFadeFlagFromTheSettings) {
    AudioMixerSettings mixer = state->settings().audioMixer();
    // 12 dB would be a factor of 10^(12/20) = 3.98. The expected 3.162 is 10^(10/20), so the
    // master level is limited to +10 dB on its way to the clock.
    mixer.masterDB = 12;
    state->settings().audioMixer.set(mixer);
    state->settings().fadeToBlackIncludesAudio.set(false);
    build();
    EXPECT_NEAR(coordinator->programClock()->gain(), 3.162f, 0.001f);
    EXPECT_FALSE(coordinator->programClock()->ftbAudio());
}

// chooseFolders() is called without a coordinator. The same explicit folders go to a snapshot, a
// development and a normal run, and only the normal run may use them.
TEST_F(EngineCoordinatorTest, PrivateRunsKeepTheirFoldersAndSecretsToThemselves) {
    auto given = std::make_shared<InMemoryCredentialStore>();
    const std::filesystem::path presets = "/explicit/presets", media = "/explicit/media";

    const EngineFolders snapshot = EngineCoordinator::chooseFolders(test::snapshotRun(), given, presets, media);
    // The process ID is part of the name, so two snapshot runs at the same time get separate
    // folders. The test can work out the same path because it runs in the same process.
    const auto snapshotRoot = std::filesystem::temp_directory_path() / ("velmorant-snapshot-" + std::to_string(::getpid()));
    EXPECT_EQ(snapshot.presetDirectory, snapshotRoot / "presets");
    EXPECT_EQ(snapshot.mediaDirectory, snapshotRoot / "media");
    EXPECT_NE(snapshot.credentialStore, given);
    ASSERT_TRUE(snapshot.credentialStore);
    // The replacement store starts without secrets: a lookup reports not found instead of falling
    // through to the given store.
    EXPECT_TRUE(snapshot.credentialStore->secret("any").isNotFound());

    // Both flags are false here, so the identifier alone sets this run apart from a normal one.
    // The explicit folders are overridden again and the given store is not used.
    const EngineFolders development =
        EngineCoordinator::chooseFolders(RunMode{"com.torvanel.Velmorant.dev", false, false}, given, presets, media);
    ASSERT_TRUE(development.presetDirectory);
    EXPECT_EQ(development.presetDirectory->parent_path().filename(), "Velmorant-dev");
    EXPECT_NE(development.credentialStore, given);

    // With no folders given, a normal run gets none back: chooseFolders() passes the absence on
    // and does not fill in a default itself.
    const EngineFolders normal = EngineCoordinator::chooseFolders(test::normalRun(), given, std::nullopt, std::nullopt);
    EXPECT_EQ(normal.presetDirectory, std::nullopt);
    EXPECT_EQ(normal.mediaDirectory, std::nullopt);
    EXPECT_EQ(normal.credentialStore, given);

    const EngineFolders explicitFolders = EngineCoordinator::chooseFolders(test::normalRun(), given, presets, media);
    EXPECT_EQ(explicitFolders.presetDirectory, presets);
    EXPECT_EQ(explicitFolders.mediaDirectory, media);
}

// The idle monitor is queued only with automatic start off. With it on, a saved device adds the
// autoStart task, and a missing device leaves just the deferred startup. The hardware output case
// is tried with automatic start and a device both present.
TEST_F(EngineCoordinatorTest, LaunchTasksDependOnAutomaticStartAndTheSavedDevice) {
    struct Case {
        bool autoStart, device, hardware;
        std::vector<std::string> tasks;
    };
    const Case cases[] = {
        {false, false, false, {"deferredStartup", "idleMonitor"}},
        {false, true, false, {"deferredStartup", "idleMonitor"}},
        // Nothing captures until the operator acts.
        {true, false, false, {"deferredStartup"}},
        {true, true, false, {"autoStart", "deferredStartup"}},
        {true, true, true, {"autoStart", "deferredStartup", "hardwareOutput"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.autoStart << c.device << c.hardware);
        // The previous coordinator goes before the settings change, so it cannot react to values
        // meant for the next case. On an empty pointer the reset does nothing.
        coordinator.reset();
        state->settings().autoStartCapture.set(c.autoStart);
        auto hardware = state->settings().hardwareOutput();
        hardware.enabled = c.hardware;
        state->settings().hardwareOutput.set(hardware);
        state->engine.mutate([&](EngineStatus& status) {
            // The saved device is read from the engine status in the model, not from the settings,
            // so it has to be in place before build().
            status.deviceID = c.device ? std::optional(CaptureDeviceID{CaptureManufacturer::mock, "pattern"}) : std::nullopt;
        });
        build();
        EXPECT_EQ(coordinator->pendingLaunchTasks(), c.tasks);
        // One advance by this delay must empty the list, so no launch task may be due later. The
        // executor is not drained: a task leaves the list when its timer fires, not when its
        // posted work has run.
        scheduler.advance(EngineCoordinator::deferredStartupDelay);
        EXPECT_TRUE(coordinator->pendingLaunchTasks().empty());
    }
}

TEST_F(EngineCoordinatorTest, ProgramSourceChangesReachTheModelOnlyWhileTheCoordinatorLives) {
    build();
    // A cut has no transition to wait for, yet the model still says live on the next line: the
    // change travels as a posted task and lands with the drain.
    coordinator->programBus()->switchTo(ProgramSource::replay, TransitionStyle::cut());
    EXPECT_EQ(state->program().source, ProgramSource::live);
    executor.drain();
    EXPECT_EQ(state->program().source, ProgramSource::replay);

    auto bus = coordinator->programBus();
    coordinator->programBus()->switchTo(ProgramSource::media, TransitionStyle::cut());
    // Without a queued task the check after the reset would pass for the wrong reason, so the test
    // first makes sure that the change to media is on its way.
    ASSERT_GT(executor.pending(), 0u);
    coordinator.reset();
    // The task for media still runs, but its coordinator is gone, so it must leave the model at
    // replay.
    executor.drain();
    EXPECT_EQ(state->program().source, ProgramSource::replay);
    (void)bus;
}

TEST_F(EngineCoordinatorTest, TheModelTakesTheLibrarysDocumentAsSoonAsItIsTold) {
    build();
    executor.drain();
    MediaPlaylist playlist;
    playlist.id = Uuid::random();
    playlist.name = "Break";
    coordinator->mediaLibrary()->update(playlist);
    // A task queued right after the change already reads the new document.
    bool seen = false;
    // This task stands behind whatever update() queued. If the model took the document through a
    // second posted hop, the check would run before it and find the old playlists.
    executor.post([&] {
        const auto& playlists = state->mediaModel.mediaDocument().playlists;
        seen = std::any_of(playlists.begin(), playlists.end(),
                           [&](const MediaPlaylist& held) { return held.id == playlist.id; });
    });
    executor.drain();
    EXPECT_TRUE(seen);
}

TEST_F(EngineCoordinatorTest, TheStatusTimerPostsOneTaskPerFiringAndStopsWithTheCoordinator) {
    build();
    executor.drain();
    scheduler.advance(EngineCoordinator::statusInterval);
    // The firing itself does no status work: one task is waiting and the tick count is still 0
    // until the drain.
    EXPECT_EQ(executor.pending(), 1u);
    EXPECT_EQ(coordinator->statusTickCountForTests(), 0);
    executor.drain();
    EXPECT_EQ(coordinator->statusTickCountForTests(), 1);
    // Four intervals pass in one advance, and each firing gets its own tick, not one merged tick:
    // 1 + 4 = 5.
    scheduler.advance(EngineCoordinator::statusInterval * 4);
    executor.drain();
    EXPECT_EQ(coordinator->statusTickCountForTests(), 5);

    coordinator.reset();
    // The timer must be cancelled with the coordinator, not just ignored. The executor is compared
    // with its earlier count because other tasks may already be waiting there.
    EXPECT_EQ(scheduler.pending(), 0u);
    const size_t before = executor.pending();
    scheduler.advance(1.0);
    EXPECT_EQ(executor.pending(), before);
}

TEST_F(EngineCoordinatorTest, IdleTicksWriteOnlyWhatMovedWithinTheThrottlesAndKeepTheImageDurationClamped) {
    TestHostClock clock;
    // Half a second is below the shortest duration allowed for an image; the thumbnail service
    // must be given 1.0 instead, on the first tick and after all later ones.
    state->settings().defaultImageDuration.set(0.5);
    EngineCoordinator::Environment environment;
    environment.mainExecutor = &executor;
    environment.scheduler = &scheduler;
    environment.mode = test::normalRun();
    environment.underTest = true;
    // The coordinator is made here directly so that its environment carries this clock, which lets
    // the loop below decide how much time each tick sees.
    environment.clock = &clock;
    coordinator = std::make_shared<EngineCoordinator>(*state, credentials, folder.path() / "presets",
                                                      folder.path() / "media", std::move(environment));
    executor.drain();
    // The first publication happens before the listeners are connected, so the initial values it
    // writes are not counted as idle writes.
    coordinator->publishStatus();
    EXPECT_EQ(coordinator->media().thumbnails().defaultImageDuration(), 1.0);

    std::vector<std::string> writes;
    ConnectionBag bag;
    bag.add(state->engine.connect([&](const EngineStatus&) { writes.push_back("engine"); }));
    bag.add(state->diagnostics.connect([&](const DiagnosticsSnapshot&) { writes.push_back("diagnostics"); }));
    bag.add(state->recordingEstimate.connect(
        [&](const std::optional<RecordingEstimate>&) { writes.push_back("estimate"); }));
    bag.add(state->replay.connect([&](const ReplayStatus&) { writes.push_back("replay"); }));
    bag.add(state->alertsModel.alerts.connect([&](const std::vector<OperatorAlert>&) { writes.push_back("alerts"); }));
    bag.add(state->clocks.connectSnapshot([&] { writes.push_back("clocks"); }));
    // Two seconds of ticks, the once-a-second work included, with no engine doing anything.
    for (int tick = 0; tick < 40; ++tick) {
        // Time moves by one interval before each tick; with a clock standing still, the throttles
        // and the once-a-second work would not be exercised.
        clock.advance(HostTime::fromSeconds(EngineCoordinator::statusInterval));
        coordinator->publishStatus();
    }
    // The Program clock runs on its own and the drive status arrives from the storage monitor's
    // queue: diagnostics at most twice a second, the drive's first status once; nothing else.
    const auto count = [&](const std::string& name) { return std::count(writes.begin(), writes.end(), name); };
    EXPECT_LE(count("diagnostics"), 4);
    EXPECT_LE(count("engine"), 1);
    EXPECT_LE(count("estimate"), 1);
    // The three permitted kinds must add up to the total, so a single write to replay, alerts or
    // clocks fails the test. std::ssize gives a signed size to match the signed counts.
    EXPECT_EQ(count("diagnostics") + count("engine") + count("estimate"), std::ssize(writes));
    EXPECT_EQ(coordinator->media().thumbnails().defaultImageDuration(), 1.0);
    EXPECT_FALSE(state->engine().liveFrame);
    EXPECT_FALSE(state->clocks.liveFrame());
}

TEST_F(EngineCoordinatorTest, StreamStatusAndSRTPassphrasesComeFromTheCoordinatorsStore) {
    build();
    SRTInputSetting input;
    input.id = Uuid::random();
    const auto lookup = EngineCoordinator::srtPassphraseLookup(credentials);
    // An input without a stored passphrase gives an empty string, not an error.
    EXPECT_EQ(lookup(input), "");
    // The secret's name is the prefix plus the input's ID. The lookup made earlier finds it, so it
    // reads the store on each call and keeps no copy.
    credentials->store("secret", "srt-input-" + input.id.toString());
    EXPECT_EQ(lookup(input), "secret");

    EXPECT_FALSE(state->stream().isConfigured);
    StreamPreset preset;
    preset.name = "Main";
    preset.serverURL = "rtmps://live.example.net/app";
    preset.credentialID = "main-key";
    ASSERT_TRUE(preset.isValidURL());
    state->streamPresets.set({preset});
    // The call is repeated after each change that the status has to reflect. After the first, the
    // preset's name is known but its key is missing; hasKey turns true only once the store holds a
    // secret under the preset's credentialID.
    coordinator->streamConfigurationChanged();
    EXPECT_EQ(state->stream().presetName, "Main");
    EXPECT_FALSE(state->stream().hasKey);
    credentials->store("k", "main-key");
    coordinator->streamConfigurationChanged();
    EXPECT_TRUE(state->stream().hasKey);
    EXPECT_TRUE(state->stream().isConfigured);
}

TEST_F(EngineCoordinatorTest, OpeningAShowTellsTheStreamsItsPreset) {
    build();
    // The model gets the coordinator as its services, which gives openProject() a way to reach the
    // streams.
    state->services.forceSet(coordinator);
    StreamPreset unkeyed, keyed;
    unkeyed.name = "Rehearsal";
    keyed.name = "Gala";
    // The loop goes over addresses so that it changes the two presets themselves. Their credential
    // IDs become "Rehearsal-key" and "Gala-key", and only the second is put into the store.
    for (StreamPreset* preset : {&unkeyed, &keyed}) {
        preset->serverURL = "rtmps://live.example.net/app";
        preset->credentialID = preset->name + "-key";
    }
    credentials->store("k", "Gala-key");
    state->streamPresets.set({unkeyed, keyed});
    state->settings().selectedStreamPresetID.set(keyed.id);
    const auto show = folder.path() / "Gala.velmorantproject";
    ASSERT_TRUE(state->writeProject(show));

    // The other preset is selected after saving, so the show has something to restore. The two
    // assertions below make sure that the status really starts from the preset without a key.
    state->settings().selectedStreamPresetID.set(unkeyed.id);
    coordinator->streamConfigurationChanged();
    ASSERT_EQ(state->stream().presetName, "Rehearsal");
    ASSERT_FALSE(state->stream().hasKey);

    // streamConfigurationChanged() is deliberately not called after this: opening the show has to
    // refresh the stream status by itself.
    state->openProject(show);
    executor.drain();
    EXPECT_EQ(state->settings().selectedStreamPresetID(), keyed.id);
    EXPECT_EQ(state->stream().presetName, "Gala");
    EXPECT_TRUE(state->stream().hasKey);
    EXPECT_TRUE(state->stream().isConfigured);
}

TEST_F(EngineCoordinatorTest, ShutdownStopsTheEnginesAndCompletesOnTheMainThreadOnce) {
    build();
    int completions = 0;
    coordinator->shutdown([&] { ++completions; });
    // The clock has already stopped when shutdown() returns, while the completion is still
    // outstanding.
    EXPECT_FALSE(coordinator->programClock()->isRunning());
    EXPECT_EQ(completions, 0);
    // The completion waits for the writers, off the main thread, then comes on the main thread.
    ASSERT_TRUE(drainUntil([&] { return completions == 1; }));
    // Later operations are accepted and change nothing.
    coordinator->startCapture(CaptureDeviceID{CaptureManufacturer::mock, "pattern"}, AppSettings::defaultCaptureConfiguration());
    // The drain runs whatever the late startCapture() may have posted, so a second completion
    // would show up in the count.
    executor.drain();
    EXPECT_EQ(completions, 1);
}

}  // namespace
}  // namespace velmorant
