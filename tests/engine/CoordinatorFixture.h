#pragma once
// A coordinator over a test model, with a manual main thread and manual timers.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "devices/outputs/ProgramPlayout.h"
#include "app/StayAwake.h"
#include "engine/EngineCoordinator.h"
#include "app/ProgramWindowControl.h"
#include "replay/AudioOutput.h"
#include "support/TestSupport.h"

namespace velmorant::test {

class CoordinatorFixture : public testing::Test {
protected:
    CoordinatorFixture() {
        executor.drain();
        state->settings().recordingRootURL.set(folder.path() / "recordings");
        state->settings().clipDirectoryURL.set(folder.path() / "clips");
        // Whether a test records must not depend on how full the machine's drive is.
        state->settings().minimumFreeSpaceGB.set(0);
    }
    ~CoordinatorFixture() override {
        coordinator.reset();
        executor.drain();
    }

    void build() {
        EngineCoordinator::Environment environment;
        environment.mainExecutor = &executor;
        environment.scheduler = &scheduler;
        environment.mode = test::normalRun();
        environment.underTest = true;
        environment.onStep = [this](std::string_view step) { steps.emplace_back(step); };
        environment.hardwareOutputs = hardwareOutputs;
        environment.outputWindow = outputWindow;
        environment.audioOutputs = audioOutputs;
        environment.makeAudioOutput = makeAudioOutput;
        environment.stayAwake = stayAwake;
        // The replay, review and delay engines tick only when a test ticks them.
        environment.playout.runsTimer = false;
        environment.clock = clock;
        environment.makeMediaPlayer = makeMediaPlayer;
        environment.overlayPictures = overlayPictures;
        environment.titles = titles;
        environment.makeStreamService = makeStreamService;
        coordinator = std::make_shared<EngineCoordinator>(*state, credentials, folder.path() / "presets",
                                                          folder.path() / "media", std::move(environment));
    }

    /// Runs main-thread work until `done` holds; engines hop back from their own threads, so
    /// this waits for them (failing after `seconds`: generous, since decoding a 1080p file on a
    /// loaded machine can take many seconds).
    bool drainUntil(const std::function<bool()>& done, double seconds = 60) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (true) {
            executor.drain();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    test::TemporaryFolder folder;
    ManualExecutor& executor = test::mainExecutor();
    ManualScheduler scheduler;
    std::shared_ptr<InMemoryCredentialStore> credentials = std::make_shared<InMemoryCredentialStore>();
    std::unique_ptr<AppState> state = test::makeState();
    std::vector<std::string> steps;
    /// The playout cards the coordinator sees; none unless a test gives some.
    std::shared_ptr<HardwareOutputBackend> hardwareOutputs;
    /// The Program window; none unless a test gives one.
    std::shared_ptr<ProgramWindowControl> outputWindow;
    /// The sound output devices; none unless a test gives some.
    std::shared_ptr<AudioOutputDirectory> audioOutputs;
    /// The players' sound outputs; the null output unless a test gives others.
    std::function<std::unique_ptr<AudioOutput>()> makeAudioOutput;
    /// Keeps the computer awake during the show; nothing asked unless a test gives one.
    std::shared_ptr<StayAwake> stayAwake;
    /// The coordinator's monotonic clock, media player maker and overlay picture reader; the
    /// real ones unless a test gives its own.
    HostClock* clock = nullptr;
    decltype(EngineCoordinator::Environment::makeMediaPlayer) makeMediaPlayer;
    std::shared_ptr<OverlayPictureReader> overlayPictures;
    /// Draws title overlays; none unless a test gives one.
    std::shared_ptr<const TitleRenderer> titles;
    /// Makes the streaming services; the real ones unless a test gives its own.
    decltype(EngineCoordinator::Environment::makeStreamService) makeStreamService;
    std::shared_ptr<EngineCoordinator> coordinator;
};

}  // namespace velmorant::test
