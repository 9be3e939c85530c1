// The switcher while the system runs: an input added to a recording or a monitor of input 1
// alone moves the running device into a new switcher without a restart or a gap in the
// recording's frame numbers; the refusals and alerts around it; Preview, cuts and the T-bar.
#include <chrono>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "SwitcherFixture.h"
#include "support/TestSupport.h"
#include "capture/CaptureSession.h"
#include "program/ProgramClock.h"
#include "recording/RecordingEngine.h"
#include "recording/SegmentIndex.h"
#include "replay/ReplayInputDevice.h"
#include "settings/AppSettings.h"
#include "capture/CaptureDeviceManager.h"
#include "recordingservice/RecordingService.h"

namespace velmorant {
namespace {

class SwitcherControlTest : public test::SwitcherFixture {
protected:
    SwitcherControlTest() {
        state->settings().inputsStartInPreview.set(false);
        state->settings().recordInputs.set(false);
    }

    /// The pattern's smallest picture at `rate`.
    CaptureConfiguration configurationAt(FrameRate rate) {
        CaptureConfiguration configuration = state->settings().captureConfiguration();
        configuration.autoDetectFormat = false;
        std::optional<CaptureFormat> chosen;
        for (const auto& format : pattern->supportedFormats(configuration.connection))
            if (format.frameRate == rate && format.scanMode == ScanMode::progressive &&
                (!chosen || format.height < chosen->height))
                chosen = format;
        EXPECT_TRUE(chosen);
        if (chosen) configuration.format = *chosen;
        return configuration;
    }
    bool recording() {
        return drainUntil([&] {
            return state->engine().captureState == CaptureState::capturing() && coordinator->recording().session()->series() &&
                   coordinator->recording().session()->latestFrame() > 10;
        });
    }
};

TEST_F(SwitcherControlTest, AnInputAddedToARecordingOfInputOneAloneCostsNoFrame) {
#if defined(__SANITIZE_THREAD__)
    // The recording runs in real time beside a busy thread per core: the instrumented build's
    // capture, switcher and encoder fall behind the pattern and drop pictures before any
    // hand-over, so the counts show the instrumentation; the plain and ASan runs show the bound.
    GTEST_SKIP() << "real-time recording beside busy cores does not keep up under ThreadSanitizer";
#endif
    state->settings().keepRecordingAfterStop.set(true);
    struct Case {
        const char* name;
        FrameRate rate;
    };
    // The pattern delivers at 60 (59.94) and 30 (29.97) pictures a second while it is adopted.
    for (const auto& c : {Case{"59.94", FrameRate(1001, 60000)}, Case{"29.97", FrameRate(1001, 30000)}}) {
        SCOPED_TRACE(c.name);
        test::BusyCores load;  // an operator's busy machine
        state->settings().switcherInputs.set({});
        state->switcher.set(SwitcherState{});
        const CaptureConfiguration configuration = configurationAt(c.rate);
        state->settings().captureConfiguration.set(configuration);
        buildSwitching();
        const auto began = std::chrono::steady_clock::now();
        coordinator->startCapture(pattern->info().id, configuration);
        ASSERT_TRUE(recording());
        ASSERT_EQ(coordinator->switcher(), nullptr);
        const int64_t countBefore = pattern->frameCount();
        const int64_t adoptedAt = coordinator->recording().session()->latestFrame();

        const auto cam2 = save("Cam 2", second->info().id);
        coordinator->switcherAddInput(cam2);
        ASSERT_NE(switcher(), nullptr);
        EXPECT_EQ(coordinator->recording().session()->device().get(), static_cast<CaptureDevice*>(switcher()));
        EXPECT_EQ(input(*switcher(), SwitcherInputSetting::primaryID)->device, pattern);
        EXPECT_EQ(state->switcher().liveID, SwitcherInputSetting::primaryID);
        EXPECT_EQ(state->switcher().previewID, cam2.id);
        EXPECT_TRUE(state->alertsModel.alerts().empty());
        // With the delay off, replay of the running recording is the last input.
        EXPECT_EQ(switcher()->inputs().back()->id, ReplayInputDevice::inputID);

        // Half a second of pictures through the switcher.
        const int64_t rate = c.rate.timescale / c.rate.duration / 2;
        ASSERT_TRUE(drainUntil([&] { return coordinator->recording().session()->latestFrame() > adoptedAt + rate; }));
        const auto took = std::chrono::steady_clock::now() - began;
        // A restart would have counted the pattern's frame slots from zero again.
        EXPECT_GE(pattern->frameCount(), countBefore);
        const CaptureStatistics statistics = coordinator->recording().session()->statistics();
        EXPECT_EQ(statistics.duplicateFrames, 0);
        EXPECT_EQ(statistics.framesDroppedBackpressure, 0);
        // The switcher's clocked frames follow the Program clock's ticks: a gap may only come
        // from pictures that were never made (pattern slots a starved machine came too late for,
        // ticks the clock had to skip) or were dropped on the way, never from the adoption
        // itself. A starved machine is an operator's normal day: the bound holds there too.
        const ProgramClockStatistics clock = coordinator->programClock()->stats();
        const RecordingStatistics recorded = coordinator->recorder()->statistics();
        const int64_t notMade = clock.skippedFrames + clock.lateTicks;
        // The first switcher picture is placed by the host clock: the time the hand-over itself
        // took on a busy machine may become a short gap, never seconds.
        const int64_t slack = rate / 2;
        EXPECT_LE(statistics.deviceGapFrames, notMade + slack)
            << "clock skipped " << clock.skippedFrames << ", late ticks " << clock.lateTicks << "; "
            << std::chrono::duration<double>(took).count() << " s";
        // The writer opens the session's folder on its own queue, which a busy machine may
        // reach only after the first pictures.
        ASSERT_TRUE(drainUntil([&] { return coordinator->recorder()->sessionDirectory().has_value(); }));
        const auto folder = coordinator->recorder()->sessionDirectory();
        coordinator->stopCapture();
        ASSERT_TRUE(drainUntil([&] { return coordinator->keptRecordingURL() == folder; }));

        // The session's index, read back: one run of frame numbers across the adoption, whose
        // holes are the pictures that were never made or were dropped, and no more.
        const SegmentIndex index = SegmentIndex::read(*folder);
        ASSERT_FALSE(index.segments.empty());
        const RecordingStatistics final = coordinator->recorder()->statistics();
        int64_t holes = 0;
        int64_t next = index.segments.front().firstFrame;
        for (const auto& segment : index.segments) {
            holes += segment.firstFrame - next + segment.frameCount() - segment.pictureCount();
            next = segment.lastFrame + 1;
        }
        EXPECT_LE(holes, notMade + statistics.framesDroppedBackpressure + final.encoderDropped + final.writerDropped + slack);
        EXPECT_LE(index.segments.front().firstFrame, adoptedAt);
        // The half second after the adoption reached the drive, but for pictures dropped on the way.
        EXPECT_GT(index.newestFrame().value_or(0) + final.encoderDropped + final.writerDropped, adoptedAt + rate);
        coordinator.reset();
        executor.drain();
    }
}

TEST_F(SwitcherControlTest, AdoptingASoundlessInputOneSaysTheRecordingHasNoSound) {
    // The device list says input 1 has no sound.
    auto infos = state->deviceManager->deviceInfos();
    for (auto& info : infos)
        if (info.id == pattern->info().id) info.maxAudioChannels = 0;
    state->deviceManager->setDeviceInfos(infos);
    CaptureConfiguration configuration = configurationAt(FrameRate(1001, 30000));
    configuration.audioChannels = 0;
    buildSwitching();
    coordinator->startCapture(pattern->info().id, configuration);
    ASSERT_TRUE(recording());
    coordinator->switcherAddInput(save("Cam 2", second->info().id));
    ASSERT_NE(switcher(), nullptr);
    const auto alerts = state->alertsModel.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].severity, OperatorAlert::Severity::info);
    EXPECT_EQ(alertTexts()[0],
              "This recording has no sound track | Test Pattern Generator has no audio, so the recording started without "
              "sound. Sound from Cam 2 is recorded from the next recording on.");
}

TEST_F(SwitcherControlTest, WithoutARunningSessionToAdoptTheInputWaits) {
    struct Case {
        const char* name;
        bool recordingShown;
        std::vector<std::string> alerts;
    };
    const Case cases[] = {
        // The model says a recording runs, but the session is not capturing and refuses.
        {"recording that cannot adopt", true,
         {"Cam 2 joins when recording restarts | Stop and start recording to switch to it now."}},
        {"nothing runs", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        buildSwitching();
        state->alertsModel.alerts.set({});
        state->engine.mutate([&](EngineStatus& status) {
            status.captureState = c.recordingShown ? CaptureState::capturing() : CaptureState::idle();
        });
        state->settings().switcherInputs.set({});
        const auto cam2 = save("Cam 2", second->info().id);
        coordinator->switcherAddInput(cam2);
        EXPECT_EQ(coordinator->switcher(), nullptr);
        EXPECT_EQ(alertTexts(), c.alerts);
        EXPECT_EQ(state->settings().switcherInputs(), std::vector<SwitcherInputSetting>{cam2});
        // Switcher operations without a switcher are ignored.
        coordinator->switcherPreview(cam2.id);
        coordinator->switcherCut(std::nullopt);
        coordinator->switcherSetManualPosition(0.5);
        coordinator->switcherReleaseManualTransition(1);
        coordinator->recordedInputChanged();
        EXPECT_TRUE(calls.empty());
        coordinator.reset();
        executor.drain();
    }
}

TEST_F(SwitcherControlTest, AnInputAddedToTheMonitorOfInputOneAloneJoinsItsRunningDevice) {
    state->settings().monitorInputsWhenIdle.set(true);
    const CaptureConfiguration configuration = configurationAt(FrameRate(1001, 30000));
    state->settings().captureConfiguration.set(configuration);
    state->settings().switcherOutputFormat.set(configuration.format);
    buildSwitching();
    coordinator->restartMonitor();
    ASSERT_TRUE(drainUntil([&] {
        return state->engine().monitorState == CaptureState::capturing() && pattern->frameCount() > 3;
    }));
    ASSERT_EQ(coordinator->switcher(), nullptr);
    const int64_t countBefore = pattern->frameCount();

    const auto cam2 = save("Cam 2", second->info().id);
    coordinator->switcherAddInput(cam2);
    ASSERT_NE(switcher(), nullptr);
    EXPECT_EQ(coordinator->recording().idleSession()->device().get(), static_cast<CaptureDevice*>(switcher()));
    EXPECT_EQ(switcher()->fixedOutputFormat(), configuration.format);
    EXPECT_FALSE(switcher()->recordsInputs());
    EXPECT_EQ(input(*switcher(), SwitcherInputSetting::primaryID)->device, pattern);
    EXPECT_EQ(state->switcher().previewID, cam2.id);
    EXPECT_TRUE(calls.empty()) << "adopted: no restart";
    ASSERT_TRUE(drainUntil([&] { return second->isCapturing(); }));
    EXPECT_GE(pattern->frameCount(), countBefore);
}

TEST_F(SwitcherControlTest, PreviewCutAndTBarActOnTheRunningSwitcher) {
    state->settings().monitorInputsWhenIdle.set(true);
    state->settings().captureConfiguration.set(configurationAt(FrameRate(1001, 30000)));
    buildSwitching();
    const auto cam2 = save("Cam 2", second->info().id);
    const Uuid one = SwitcherInputSetting::primaryID;
    coordinator->restartMonitor();
    ASSERT_TRUE(drainUntil([&] { return switcher() && switcher()->state().isClocked; }));
    const auto shown = [&] { return std::pair(switcher()->state().liveID, switcher()->state().previewID); };
    ASSERT_EQ(shown(), std::pair(std::optional(one), std::optional(cam2.id)));

    coordinator->switcherPreview(Uuid::random());
    coordinator->switcherPreview(one);
    EXPECT_EQ(shown(), std::pair(std::optional(one), std::optional(cam2.id))) << "unknown or Live: no change";
    coordinator->switcherCut(one);
    EXPECT_EQ(shown(), std::pair(std::optional(one), std::optional(cam2.id))) << "a cut to Live does nothing";
    coordinator->switcherCut(Uuid::random());
    EXPECT_EQ(shown(), std::pair(std::optional(one), std::optional(cam2.id)));
    coordinator->switcherCut(cam2.id);
    EXPECT_EQ(shown(), std::pair(std::optional(cam2.id), std::optional(one))) << "a cut to Preview is a plain cut";
    coordinator->switcherCut(std::nullopt);
    EXPECT_EQ(shown(), std::pair(std::optional(one), std::optional(cam2.id)));
    ASSERT_TRUE(drainUntil([&] { return state->switcher().liveID == one && state->switcher().previewID == cam2.id; }));

    coordinator->switcherSetManualPosition(0.5);
    EXPECT_FALSE(switcher()->currentTransition()) << "no transition: the position is ignored";
    ASSERT_TRUE(switcher()->beginManualTransition(SwitcherTransitionKind::fade));
    const double infinity = std::numeric_limits<double>::infinity();
    const std::pair<double, double> positions[] = {
        {0.3, 0.3}, {1.7, 1}, {-0.2, 0}, {std::nan(""), 0}, {infinity, 1}, {-infinity, 0},
    };
    for (const auto& [given, stored] : positions) {
        SCOPED_TRACE(given);
        coordinator->switcherSetManualPosition(given);
        ASSERT_TRUE(switcher()->currentTransition());
        EXPECT_EQ(switcher()->currentTransition()->manual, stored);
    }
    coordinator->switcherSetManualPosition(0.8);
    coordinator->switcherReleaseManualTransition(0.2);
    ASSERT_TRUE(switcher()->currentTransition());
    EXPECT_FALSE(switcher()->currentTransition()->manual);
    EXPECT_FALSE(switcher()->currentTransition()->reversing);

    state->settings().recordedInputID.set(cam2.id);
    coordinator->recordedInputChanged();
    EXPECT_EQ(switcher()->recordedInputID(), cam2.id);
}

// "The output format applies from the next recording": set while the inputs show, the monitor's
// switcher is made again in it and the recording that takes the monitor over records in it; set
// while recording, the recording keeps its format and the monitor after the stop takes the new one.
TEST_F(SwitcherControlTest, AnOutputFormatSetIsTheNextRecordingsFormat) {
    state->settings().monitorInputsWhenIdle.set(true);
    const CaptureConfiguration configuration = configurationAt(FrameRate(1001, 30000));
    state->settings().captureConfiguration.set(configuration);
    state->settings().switcherInputs.set({save("Cam 2", second->info().id)});
    buildSwitching();
    coordinator->restartMonitor();
    ASSERT_TRUE(drainUntil([&] { return switcher() && pattern->isCapturing(); }));
    const Switcher* before = switcher();
    EXPECT_EQ(before->fixedOutputFormat(), std::nullopt);

    CaptureFormat small = configuration.format;
    small.width = 320, small.height = 180, small.frameRate = FrameRate(1001, 60000);
    state->settings().switcherOutputFormat.set(small);
    ASSERT_TRUE(drainUntil([&] { return switcher() && switcher() != before && switcher()->fixedOutputFormat() == small; }));

    coordinator->startCapture(pattern->info().id, configuration);
    ASSERT_TRUE(recording());
    EXPECT_EQ(coordinator->recording().session()->series()->format, small);
    const Switcher* recordingSwitcher = switcher();
    state->settings().switcherOutputFormat.set(std::nullopt);
    EXPECT_EQ(switcher(), recordingSwitcher) << "the running recording keeps its switcher";
    EXPECT_EQ(coordinator->recording().session()->series()->format, small);

    coordinator->stopCapture();
    ASSERT_TRUE(drainUntil([&] { return switcher() && switcher()->fixedOutputFormat() == std::nullopt; }));
    EXPECT_NE(switcher(), recordingSwitcher);
}

}  // namespace
}  // namespace velmorant
