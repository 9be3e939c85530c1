// The delay channel each series gets: what becomes of the previous delay and of Program, the
// sound fade after edits, the sound fed while the delay plays faster, and the safety margins.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "ReplayFixture.h"
#include "format/AlertTitles.h"
#include "program/ProgramClock.h"
#include "replay/ProgramRecorder.h"
#include "capture/TimeFormatter.h"
#include "delay/ProgramTimeline.h"
#include "delaychannel/DelaySoundFrames.h"
#include "replay/ReplayAudioFeeder.h"
#include "support/TestSupport.h"
#include "settings/AppSettings.h"
#include "delaychannel/DelayChannelService.h"

namespace velmorant {
namespace {

class DelayChannelTest : public test::ReplayFixture {
protected:
    ProgramDelayState delayState() {
        settle();
        return coordinator->delayEngine()->status().state;
    }
};

TEST_F(DelayChannelTest, ANewSeriesReplacesTheDelayOnAirAndCutsProgramToIt) {
    state->settings().programDelayEnabled.set(true);
    build();
    startSeries(FrameRate{1001, 60000});
    ProgramDelayEngine* first = coordinator->delayEngine();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(delayState(), ProgramDelayState::off());
    EXPECT_EQ(bus().current(), ProgramSource::editedDelay);
    EXPECT_EQ(state->program().source, ProgramSource::editedDelay);
    EXPECT_EQ(coordinator->delayEngine()->status().configuredDelayFrames, 1798);

    // A return to live was under way and Program had moved to live meanwhile.
    state->delayEditsModel.returnToLiveProgress.set(ReturnToLiveState{});
    bus().switchTo(ProgramSource::live, TransitionStyle::cut());
    startSeries(FrameRate{1001, 30000});
    EXPECT_NE(coordinator->delayEngine(), first);
    EXPECT_FALSE(state->delayEditsModel.returnToLiveProgress());
    EXPECT_EQ(bus().current(), ProgramSource::editedDelay);
    EXPECT_EQ(state->program().source, ProgramSource::editedDelay);
    settle();
    EXPECT_EQ(coordinator->delayEngine()->status().configuredDelayFrames, 899);
    EXPECT_EQ(coordinator->programTimeline()->frameRate(), (FrameRate{1001, 30000}));
}

TEST_F(DelayChannelTest, MediaOnProgramStaysOnAirWhenARecordingStarts) {
    state->settings().programDelayEnabled.set(true);
    build();
    bus().switchTo(ProgramSource::media, TransitionStyle::cut());
    test::LogCapture log;
    startSeries();
    EXPECT_EQ(bus().current(), ProgramSource::media);
    EXPECT_TRUE(log.contains("Recording started with Media on Program; Media stays on air"));
    // The delay builds behind media all the same.
    EXPECT_NE(delayState(), ProgramDelayState::off());
}

TEST_F(DelayChannelTest, WithTheDelayOffTheChannelIsBuiltButNotStarted) {
    build();
    startSeries();
    ASSERT_NE(coordinator->delayEngine(), nullptr);
    ASSERT_NE(coordinator->reviewEngine(), nullptr);
    ASSERT_NE(coordinator->programTimeline(), nullptr);
    EXPECT_EQ(delayState(), ProgramDelayState::off());
    EXPECT_EQ(bus().current(), ProgramSource::live);
    EXPECT_EQ(state->program().source, ProgramSource::live);
}

TEST_F(DelayChannelTest, EachChangeOfTheDelaysStateReachesTheModelOnlyFromTheCurrentEngine) {
    state->settings().programDelayEnabled.set(true);
    state->settings().programStartsWhenBuilt.set(false);
    build();
    startSeries();
    settle();
    executor.drain();
    EXPECT_EQ(state->programDelay().state, ProgramDelayState::hold(HoldReason::waitingForFrames));
    EXPECT_EQ(state->programDelay(), coordinator->delayEngine()->status());

    // The engine of a replaced channel goes: its late state changes are dropped.
    coordinator->delayEngine()->stop();
    startSeries();
    settle();
    executor.drain();
    EXPECT_EQ(state->programDelay(), coordinator->delayEngine()->status());
    EXPECT_EQ(state->programDelay().state, ProgramDelayState::hold(HoldReason::waitingForFrames));
}

TEST_F(DelayChannelTest, TheEditCountIsPublishedWithoutASessionFolder) {
    build();
    startSeries();
    EditDecision removal;
    removal.id = Uuid::random();
    removal.sourceStart = 10;
    removal.sourceEnd = 20;
    removal.action = EditAction::remove();
    coordinator->programTimeline()->apply(removal);
    executor.drain();
    EXPECT_EQ(state->programDelay().editCount, 1);
}

TEST_F(DelayChannelTest, TheFadeAfterAnEditFollowsTheSetting) {
    struct Case {
        double milliseconds;
        int64_t samples;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    const Case cases[] = {{400, 12000}, {250, 12000}, {-5, 0},   {infinity, 12000}, {-infinity, 0},
                          {NAN, 0},     {5, 240},     {0.03, 1}, {10.01, 480}};
    for (const Case& c : cases)
        EXPECT_EQ(DelayChannelService::editFadeInSamples(c.milliseconds), c.samples) << c.milliseconds;

    state->settings().editAudioFadeMs.set(100);
    build();
    startSeries();
    ASSERT_NE(coordinator->delayChannel().feeder(), nullptr);
    EXPECT_EQ(coordinator->delayChannel().feeder()->fadeInSamples(), 4800);
}

TEST_F(DelayChannelTest, FasterPlaybackFeedsTheSoundOfSkippedFramesUnlessRemoved) {
    struct Case {
        const char* name;
        std::optional<int64_t> last;
        int64_t frame;
        double ratio;
        std::optional<FrameRange> removed;
        std::vector<int64_t> fed;
    };
    const Case cases[] = {
        {"gap of 3 at 1.25", 100, 103, 1.25, std::nullopt, {101, 102, 103}},
        {"gap of 4 at 1.25", 100, 104, 1.25, std::nullopt, {101, 102, 103, 104}},
        {"gap of 6 at 1.25", 100, 106, 1.25, std::nullopt, {106}},
        {"a skipped frame removed", 100, 103, 1.25, FrameRange{102, 102}, {103}},
        {"removal outside the gap", 100, 103, 1.25, FrameRange{103, 110}, {101, 102, 103}},
        {"normal speed", 100, 103, 1.0, std::nullopt, {103}},
        {"slower", 100, 103, 0.8, std::nullopt, {103}},
        {"next frame", 100, 101, 1.25, std::nullopt, {101}},
        {"backwards", 100, 98, 1.25, std::nullopt, {98}},
        {"first frame", std::nullopt, 103, 1.25, std::nullopt, {103}},
    };
    for (const Case& c : cases) {
        const auto anyRemoved = [&](FrameRange skipped) {
            return c.removed && c.removed->lowerBound <= skipped.upperBound &&
                   skipped.lowerBound <= c.removed->upperBound;
        };
        EXPECT_EQ(delaySoundFrames(c.last, c.frame, c.ratio, anyRemoved), c.fed) << c.name;
    }
}

TEST_F(DelayChannelTest, ALowerSafetyOverrideKeepsTheWarningMarkOfTheSettings) {
    struct Case {
        const char* name;
        double minimum, warning;
        std::optional<double> override;
        double expectedMinimum, expectedWarning;
    };
    const Case cases[] = {
        {"override, no mark", 3, 0, 0.2, 0.2, 4.5},
        {"override, mark above minimum", 3, 5, 0.2, 0.2, 5},
        {"override, mark below minimum", 3, 2, 0.2, 0.2, 3},
        {"override not lower", 3, 0, 4, 3, 0},
        {"override equal", 3, 5, 3, 3, 5},
        {"no override", 3, 5, std::nullopt, 3, 5},
    };
    const FrameRate rate{1001, 30000};
    for (const Case& c : cases) {
        const SafetyBuffer safety = DelayChannelService::safetyMargins(c.minimum, c.warning, c.override, rate);
        EXPECT_DOUBLE_EQ(safety.minimumSeconds, c.expectedMinimum) << c.name;
        EXPECT_DOUBLE_EQ(safety.warningSeconds, c.expectedWarning) << c.name;
        EXPECT_EQ(safety.frameRate, rate) << c.name;
    }
    state->settings().minimumSafetySeconds.set(10);
    state->settings().delayWarningSeconds.set(12);
    build();
    startSeries(FrameRate{1001, 60000});
    const SafetyBuffer inForce = coordinator->delayEngine()->safety();
    EXPECT_DOUBLE_EQ(inForce.minimumSeconds, 10);
    EXPECT_DOUBLE_EQ(inForce.warningSeconds, 12);
    EXPECT_EQ(inForce.frameRate, (FrameRate{1001, 60000}));
}

TEST_F(DelayChannelTest, ProgramAsAiredIsRecordedInTheSessionFolderWhenAsked) {
    state->settings().recordProgramOutput.set(true);
    build();
    const RecordingSeries series = startSeries();
    // No session folder yet: the recording root's folder named after the series' start.
    const auto folder = state->settings().recordingRootURL() / ("Session " + TimeFormatter::sessionStamp(series.startDate));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

// A new series whose session folder the recording has not made yet: Program.mov goes into that
// folder when it is made, never into the earlier series' folder the recording still names
// (whose Program.mov is there already: the movie could not be made, "File exists").
TEST_F(DelayChannelTest, ProgramOfANewSeriesIsNotRecordedIntoTheEarlierSeriesFolder) {
    state->settings().recordProgramOutput.set(true);
    build();
    RecordingEngine& recording = *coordinator->recorder();
    RecordingSeries earlier;
    earlier.id = Uuid::random();
    earlier.format = state->settings().captureConfiguration().format;
    earlier.codec = RecordingCodec::proRes422Proxy;
    earlier.startDate = std::chrono::system_clock::now() - std::chrono::hours(1);
    recording.startSeries(earlier);
    ASSERT_TRUE(test::waitFor([&] { return recording.sessionDirectory(earlier.id).has_value(); }));
    const std::filesystem::path earlierFolder = *recording.sessionDirectory(earlier.id);
    recording.endSeries(earlier.id);

    const RecordingSeries series = startSeries();  // told before the recording made its folder
    const auto recorder = EngineCoordinatorTestAccess::programRecorder(*coordinator);
    ASSERT_TRUE(recorder);
    const auto named = state->settings().recordingRootURL() / ("Session " + TimeFormatter::sessionStamp(series.startDate));
    EXPECT_EQ(recorder->url(), named / ProgramRecorder::fileName);
    EXPECT_NE(recorder->url().parent_path(), earlierFolder);
    // Left for the recording to make under its own name.
    EXPECT_FALSE(std::filesystem::exists(named));
}

TEST_F(DelayChannelTest, AProgramRecordingThatStopsIsAlertedOnceAndTheAlertOutlivesTheRecorder) {
    state->settings().recordProgramOutput.set(true);
    build();
    const RecordingSeries series = startSeries();
    const auto folder = state->settings().recordingRootURL() / ("Session " + TimeFormatter::sessionStamp(series.startDate));
    // A folder where the movie should be: the movie cannot be written.
    std::filesystem::create_directories(folder / ProgramRecorder::fileName);
    const std::shared_ptr<ProgramRecorder> recorder = EngineCoordinatorTestAccess::programRecorder(*coordinator);
    ASSERT_TRUE(recorder);

    coordinator->publishStatus();
    EXPECT_FALSE(hasAlert(AlertTitles::programRecordingStopped));
    EXPECT_EQ(state->programRecordingFailure(), std::nullopt);

    ProgramTick tick;
    tick.time = MediaTime::make(0, 60000);
    tick.frameRate = series.format.frameRate;
    tick.frame = ProgramFrame{};
    tick.frame->pixelBuffer = test::timedFrame(0).frame.pixelBuffer;
    tick.frame->source = ProgramSource::live;
    tick.isNewFrame = true;
    tick.audio.assign(1600, 0.f);
    recorder->didTick(*coordinator->programClock(), tick);
    ASSERT_TRUE(test::waitFor([&] { return recorder->statistics().failure.has_value(); }, 60000));
    const std::string failure = *recorder->statistics().failure;

    // The next tick tells the operator, in the recorder's words; later ticks do not repeat it.
    for (int i = 0; i < 3; ++i) coordinator->publishStatus();
    const auto titles = alertTitles();
    ASSERT_EQ(std::count(titles.begin(), titles.end(), AlertTitles::programRecordingStopped), 1);
    const auto& alerts = state->alertsModel.alerts();
    const auto alert = std::find_if(alerts.begin(), alerts.end(),
                                    [](const OperatorAlert& a) { return a.title == AlertTitles::programRecordingStopped; });
    EXPECT_EQ(alert->severity, OperatorAlert::Severity::warning);
    EXPECT_EQ(alert->detail, failure + " The stream and the ISO recording continue.");
    EXPECT_EQ(state->programRecordingFailure(), failure);
    const Date posted = alert->date;

    // The next series records Program afresh: the light clears at once, but the alert stays
    // for its warning's time, so an operator who moves on right after the failure still reads it.
    startSeries();
    coordinator->publishStatus();
    EXPECT_EQ(state->programRecordingFailure(), std::nullopt);
    EXPECT_TRUE(hasAlert(AlertTitles::programRecordingStopped));
    state->alertsModel.pruneAlerts(posted + AlertsModel::warningLifetime + std::chrono::seconds(1));
    EXPECT_FALSE(hasAlert(AlertTitles::programRecordingStopped));
}

}  // namespace
}  // namespace velmorant
