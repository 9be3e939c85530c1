#pragma once
// The coordinator with a recording series whose replay engine and delay channel exist, the
// engines ticked by hand, and readers of what they were told.
#include <algorithm>
#include <string>
#include <vector>

#include "CoordinatorFixture.h"
#include "EngineCoordinatorTestAccess.h"
#include "delay/ProgramDelayEngine.h"
#include "program/ProgramBus.h"
#include "replay/ReplayEngine.h"
#include "settings/AppSettings.h"
#include "capture/MockCaptureProvider.h"

namespace velmorant::test {

class ReplayFixture : public CoordinatorFixture {
protected:
    ReplayFixture() {
        // Program as aired is recorded only where a test asks for it.
        state->settings().recordProgramOutput.set(false);
        state->settings().replayIncludesProgram.set(true);
        state->settings().pauseOnEnterReplay.set(false);
    }

    /// A new series at `rate`, with stereo sound, as the recording session reports one.
    RecordingSeries startSeries(FrameRate rate = FrameRate{1001, 60000}) {
        RecordingSeries series;
        series.id = Uuid::random();
        series.format = state->settings().captureConfiguration().format;
        series.format.frameRate = rate;
        series.audio = AudioFormat{48000, 2, 32};
        series.startDate = std::chrono::system_clock::now();
        EngineCoordinatorTestAccess::seriesChanged(*coordinator, series);
        return series;
    }

    /// The model's capture format and rate at `rate`, as the status tick publishes them once
    /// a series runs.
    void publishCaptureRate(FrameRate rate) {
        CaptureFormat format = state->settings().captureConfiguration().format;
        format.frameRate = rate;
        state->engine.mutate([&](EngineStatus& engine) {
            engine.format = format;
            engine.frameRate = rate;
        });
    }

    /// Recorded frames 0…live, as the status tick would publish them.
    void giveFootage(int64_t live = 1000) {
        ClocksSnapshot clocks = state->clocks.snapshot();
        clocks.oldestFrame = 0;
        clocks.liveFrame = live;
        state->clocks.apply(clocks);
    }

    /// Lets every engine run what it was asked so far.
    void settle() {
        if (ReplayEngine* replay = coordinator->replay()) replay->queue().sync([] {});
        if (ProgramDelayEngine* delay = coordinator->delayEngine()) delay->queue().sync([] {});
        if (ReplayEngine* review = coordinator->reviewEngine()) review->queue().sync([] {});
    }

    ProgramBus& bus() { return *coordinator->programBus(); }

    std::vector<std::string> alertTitles() const {
        std::vector<std::string> titles;
        for (const auto& alert : state->alertsModel.alerts()) titles.push_back(alert.title);
        return titles;
    }
    bool hasAlert(const std::string& title) const {
        const auto titles = alertTitles();
        return std::find(titles.begin(), titles.end(), title) != titles.end();
    }

    /// Input 1 is the test pattern at `rate`, in a small picture that keeps it in real time on a
    /// busy machine; the model's input follows. The configuration to start capture with.
    CaptureConfiguration selectPatternInput(FrameRate rate) {
        AppSettings& settings = state->settings();
        settings.selectedDeviceID.set(state->mockProvider->patternDevice()->info().id);
        settings.monitorInputsWhenIdle.set(false);
        CaptureConfiguration configuration = settings.captureConfiguration();
        configuration.format.width = 640;
        configuration.format.height = 360;
        configuration.format.scanMode = ScanMode::progressive;
        configuration.format.frameRate = rate;
        settings.captureConfiguration.set(configuration);
        state->syncEngineInputFromSettings();
        return configuration;
    }
    /// One status tick of the coordinator and one of the delay, whose timer the fixture leaves
    /// to the test.
    void stepStatusAndDelay() {
        coordinator->publishStatus();
        if (ProgramDelayEngine* delay = coordinator->delayEngine()) delay->queue().sync([delay] { delay->tick(); });
    }
    /// Steps until `done` holds, for a minute at most.
    bool stepStatusAndDelayUntil(const std::function<bool()>& done) {
        return drainUntil(
            [&] {
                stepStatusAndDelay();
                return done();
            },
            60);
    }
};

}  // namespace velmorant::test
