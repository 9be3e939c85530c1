/*
 * Pins down the plain status records: their defaults, their equality, their string forms and the
 * slow projections that leave out fast-moving figures. Each test builds its records as local
 * values and shares nothing with the others. Equality carries much of the weight, because two
 * slowProjection results are compared with it to tell a change worth showing from mere movement. A
 * field missing from such a comparison would make a real change look like none.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/DeckSections.h"
#include "app/EngineMirrors.h"
#include "app/InterfaceRecords.h"
#include "delay/ProgramDelayStatus.h"
#include "recording/EngineStatus.h"

namespace velmorant {
namespace {

TEST(EngineStatus, DefaultIsTheIdleStatusWithNothingPresent) {
    const EngineStatus status;
    EXPECT_EQ(status.deviceName, "No device");
    EXPECT_EQ(status.inputName, "\u2014");
    EXPECT_EQ(status.disk.volumeName, "\u2014");
    EXPECT_EQ(status.captureState, CaptureState::idle());
    EXPECT_EQ(status.monitorState, CaptureState::idle());
    EXPECT_EQ(status.signal, SignalStatus{});
    EXPECT_EQ(status.monitorSignal, SignalStatus{});
    EXPECT_EQ(status.codec, RecordingCodec::proRes422);
    EXPECT_EQ(status.frameRate, FrameRate(1001, 60000));
    EXPECT_EQ(status.bufferConfiguredSeconds, 1800);
    EXPECT_TRUE(status.disk.warnings.empty());
    // One optional with a value makes the whole chain true, so a single check covers them all,
    // though a failure does not say which field was set.
    EXPECT_FALSE(status.deviceID || status.format || status.audioFormat || status.recordingFailure ||
                 status.liveFrame || status.liveDate || status.oldestFrame || status.seriesID ||
                 status.seriesStartDate || status.disk.measuredWriteSpeed || status.disk.estimate);
    EXPECT_FALSE(status.isRecording || status.hasFrames || status.keepsWholeRecording);
}

// The span is live - oldest + 1 frames times the frame duration: frames 1 to 1000 are 1000 frames,
// about 16.68 seconds, and frame 7 alone at 50 a second is 0.02. A missing end, a live frame below
// the oldest or a rate that is not positive gives 0.
TEST(EngineStatus, BufferHeldSecondsCountsBothEndsAndGuardsItsInputs) {
    FrameRate zeroDuration;
    zeroDuration.duration = 0;  // as read from a damaged file, past the checked constructor
    FrameRate negativeScale;
    // Set on the field directly, like the zero duration above, because the default rate is valid
    // and the guard has to cope with a rate changed after construction.
    negativeScale.timescale = -30;
    struct Case {
        const char* name;
        std::optional<int64_t> live, oldest;
        FrameRate rate;
        double seconds;
    } cases[] = {
        {"both present", 1000, 1, FrameRate(1001, 60000), 1000.0 * 1001 / 60000},
        {"at 29.97", 29, 0, FrameRate(1001, 30000), 30.0 * 1001 / 30000},
        {"one frame", 7, 7, FrameRate(1, 50), 0.02},
        {"live below oldest", 1, 1000, FrameRate(1001, 60000), 0},
        {"no live frame", std::nullopt, 1, FrameRate(1001, 60000), 0},
        {"no oldest frame", 10, std::nullopt, FrameRate(1001, 60000), 0},
        {"zero frame duration", 1000, 1, zeroDuration, 0},
        {"negative timescale", 1000, 1, negativeScale, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineStatus status;
        status.liveFrame = c.live;
        status.oldestFrame = c.oldest;
        status.frameRate = c.rate;
        const double held = status.bufferHeldSeconds();
        // Names an infinite or undefined result as such, apart from a merely wrong number of
        // seconds.
        EXPECT_TRUE(std::isfinite(held));
        EXPECT_NEAR(held, c.seconds, 1e-9);
    }
}

TEST(StatusRecords, RawValuesParseExactlyAndCaseSensitively) {
    // The strings are the exact labels, with their spaces, apostrophe and capitals, and not the
    // enumerator names. A near miss gives nullopt instead of the closest match.
    EXPECT_EQ(storageWarningFromString("ALMOST FULL"), StorageWarning::almostFull);
    EXPECT_EQ(storageWarningFromString("CAN'T KEEP UP"), StorageWarning::cannotKeepUp);
    EXPECT_EQ(storageWarningFromString("almost full"), std::nullopt);
    EXPECT_EQ(storageWarningFromString("ALMOSTFULL"), std::nullopt);
    EXPECT_EQ(sidebarItemFromString("programDelay"), SidebarItem::programDelay);
    EXPECT_EQ(sidebarItemFromString("ProgramDelay"), std::nullopt);
    // Takes in each listed item, so one whose text and parser disagree fails here.
    for (SidebarItem item : allSidebarItems) EXPECT_EQ(sidebarItemFromString(toString(item)), item);
}

TEST(StatusRecords, PayloadCasesCompareTheirPayloads) {
    using Method = ReturnToLiveState::Method;
    // Equality has to look at two things: which alternative is held and what that alternative
    // carries. The three checks vary neither, then the payload, then the alternative.
    EXPECT_EQ(Method(ReturnToLiveState::CatchUp{10}), Method(ReturnToLiveState::CatchUp{10}));
    EXPECT_NE(Method(ReturnToLiveState::CatchUp{10}), Method(ReturnToLiveState::CatchUp{20}));
    EXPECT_NE(Method(ReturnToLiveState::CatchUp{10}), Method(ReturnToLiveState::AfterMedia{}));

    using Kind = UndoConfirmation::Kind;
    EXPECT_EQ(Kind(UndoConfirmation::Restore{100, 200}), Kind(UndoConfirmation::Restore{100, 200}));
    // Differs in the second number alone, so comparing just the first would not be enough.
    EXPECT_NE(Kind(UndoConfirmation::Restore{100, 200}), Kind(UndoConfirmation::Restore{100, 201}));
    EXPECT_NE(Kind(UndoConfirmation::Restore{100, 200}), Kind(UndoConfirmation::Undo{}));

    EXPECT_EQ(CaptureState::error("gone"), CaptureState::error("gone"));
    EXPECT_NE(CaptureState::error("gone"), CaptureState::error("lost"));
    EXPECT_NE(CaptureState::error("gone"), CaptureState::idle());

    // Both transitions last 0.5 seconds, which leaves the style as the sole difference between the
    // two records.
    ProgramStatus fade, dissolve;
    fade.transition = TransitionStyle::fade(0.5);
    dissolve.transition = TransitionStyle::dissolve(0.5);
    EXPECT_NE(fade, dissolve);
    EXPECT_EQ(ProgramStatus{}, ProgramStatus{});
}

TEST(StatusRecords, StreamAndMediaDefaultsAreTheOfflineAndIdleOnes) {
    const StreamStatus stream;
    EXPECT_EQ(stream.state, StreamState::offline());
    EXPECT_EQ(stream.health, StreamHealth{});
    EXPECT_EQ(stream.health.quality, StreamConnectionQuality::offline);
    EXPECT_EQ(stream.destination, StreamDestinationKind::youtube);
    EXPECT_EQ(stream.sourcePolicy, StreamSourcePolicy::program);
    const MediaStatus media;
    EXPECT_EQ(media.player.volume, 1.0f);
    EXPECT_EQ(media.endAction, PlaylistEndAction::holdLastFrame);
    // A copy with one nested value changed: equality of MediaStatus must reach into its player.
    MediaStatus moved = media;
    moved.player.position = 3;
    EXPECT_NE(moved, media);
}

TEST(SlowProjections, KeepWhatTheInterfaceShowsAndDropTheMovingFigures) {
    ProgramDelayStatus a;
    a.programFrame = 100;
    a.delayFrames = 30;
    a.decodeMilliseconds = 4;
    a.configuredDelayFrames = 300;
    // The copy differs from a in moving figures alone, and liveFrame is set in b only. Equal
    // projections mean that none of these would cause a write.
    ProgramDelayStatus b = a;
    b.programFrame = 160;
    b.delayFrames = 45;
    b.decodeMilliseconds = 9;
    b.liveFrame = 200;
    EXPECT_EQ(a.slowProjection(), b.slowProjection());
    // The projection drops the value of programFrame but keeps whether there is one: 100 and 160
    // look alike, 100 and absent do not.
    ProgramDelayStatus absent = a;
    absent.programFrame.reset();
    EXPECT_NE(a.slowProjection(), absent.slowProjection());
    ProgramDelayStatus edited = a;
    edited.editCount = 1;
    EXPECT_NE(a.slowProjection(), edited.slowProjection());

    StreamStatus s;
    s.state = StreamState::live(Date{});
    s.health.quality = StreamConnectionQuality::good;
    s.health.measuredBitrate = 6e6;
    s.durationSeconds = 12;
    // Bitrate, latency and duration move while a stream runs normally, so they are left out.
    // State, quality and warnings are the same in both copies, and a warning added below does make
    // a difference.
    StreamStatus t = s;
    t.health.measuredBitrate = 5.5e6;
    t.health.latencyMs = 40;
    t.durationSeconds = 13;
    EXPECT_EQ(s.slowProjection(), t.slowProjection());
    StreamStatus warned = s;
    warned.health.warnings = {StreamWarning::bitrate};
    EXPECT_NE(s.slowProjection(), warned.slowProjection());
}

}  // namespace
}  // namespace velmorant
