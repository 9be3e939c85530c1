// FrameEncoder's back-pressure, failure counting, restarts and generations, on a fake
// compression service whose outputs the test hands back one by one.
#include <gtest/gtest.h>

#include <algorithm>

#include "capture/CaptureError.h"
#include "recording/FakeCompressionBackend.h"
#include "recording/FrameEncoder.h"
#include "support/ConnectionContract.h"
#include "support/TestSupport.h"

using namespace velmorant;
using test::FakeCompressionBackend;
using test::FakeSessionState;

namespace {

constexpr int64_t ms = 1'000'000;
constexpr int32_t encodeError = -12902;

CaptureFormat encoderFormat720p50() {
    return CaptureFormat{1280, 720, FrameRate(1, 50), ScanMode::progressive, CapturePixelFormat::yuv422_8bit,
                         VideoColorspace::rec709};
}

class FrameEncoderTest : public ::testing::Test {
protected:
    test::LogCapture log;
    TestHostClock clock{100'000 * ms};
    std::shared_ptr<FakeCompressionBackend> backend = std::make_shared<FakeCompressionBackend>();
    CaptureFormat format = encoderFormat720p50();
    PixelBufferRef picture = PixelBuffer::create(PixelFormat::uyvy422, 1280, 720);
    std::vector<std::pair<EncodedSample, int64_t>> samples;
    std::vector<std::pair<int64_t, int32_t>> restarts;
    std::vector<std::string> failures;
    ConnectionBag connections;
    std::unique_ptr<FrameEncoder> encoder;  // last: its final outputs still reach the lists above

    void make(RecordingCodec codec = RecordingCodec::proRes422) {
        connections.clear();
        encoder = std::make_unique<FrameEncoder>(format, codec, backend, clock);
        connections.add(encoder->connectEncodedSample(
            [this](const EncodedSample& s, int64_t index) { samples.emplace_back(s, index); }));
        connections.add(
            encoder->connectRestart([this](int64_t lost, int32_t status) { restarts.emplace_back(lost, status); }));
        connections.add(encoder->connectFailure([this](const std::string& message) { failures.push_back(message); }));
    }
    void encode(int64_t index) {
        TimedFrame t;
        t.frame.pixelBuffer = picture;
        t.frame.format = format;
        t.frameIndex = index;
        encoder->encode(t);
    }
    FakeSessionState& session(size_t i) { return *backend->sessions.at(i); }
    std::vector<std::string> messagesAt(LogLevel level) const {
        std::vector<std::string> out;
        for (auto& e : log.entries())
            if (e.level == level && e.category == LogCategory::recording) out.push_back(e.message);
        return out;
    }
};

}  // namespace

TEST_F(FrameEncoderTest, EightPicturesInFlightRefuseTheNinth) {
    make();
    for (int i = 0; i < 8; ++i) encode(i);
    EXPECT_EQ(encoder->queueDepth(), 8);
    encode(8);
    EXPECT_EQ(encoder->queueDepth(), 8);
    EXPECT_EQ(session(0).encodeCalls, 8);
    auto c = encoder->counters();
    EXPECT_EQ(c.droppedCount, 1);
    EXPECT_EQ(c.lostSinceRestart, 1);
    EXPECT_EQ(c.failedCount, 0);

    // One output frees a place; a delivered sample ends the loss run.
    session(0).succeedOldest();
    EXPECT_EQ(encoder->queueDepth(), 7);
    EXPECT_EQ(encoder->counters().lostSinceRestart, 0);
    encode(9);
    EXPECT_EQ(encoder->queueDepth(), 8);
    EXPECT_EQ(session(0).encodeCalls, 9);
    EXPECT_TRUE(messagesAt(LogLevel::warning).empty());  // back-pressure is counted, never logged
}

TEST_F(FrameEncoderTest, SamplesCarryTheirFrameIndexAndTimingFromTheFormat) {
    format.frameRate = FrameRate(1001, 60000);
    make();
    for (int64_t index : {0, 1, 7}) encode(index);
    session(0).reportAll();
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[2].second, 7);
    EXPECT_EQ(samples[2].first.pts, MediaTime::make(7 * 1001, 60000));
    EXPECT_EQ(samples[2].first.duration, MediaTime::make(1001, 60000));
    // The times handed to the session were the format's, not the picture's capture times.
    EXPECT_EQ(encoder->encodedCount(), 3);
    EXPECT_EQ(encoder->queueDepth(), 0);
}

TEST_F(FrameEncoderTest, OutputWithoutSampleOrMarkedDroppedCountsAsFailedOnly) {
    make();
    encode(0);
    encode(1);
    session(0).report(CompressionOutput{});  // no sample
    CompressionOutput dropped;
    dropped.sample = FakeSessionState::sampleFor(session(0).held.front());
    dropped.frameDropped = true;
    session(0).report(std::move(dropped));
    auto c = encoder->counters();
    EXPECT_EQ(c.failedCount, 2);
    EXPECT_EQ(c.lostSinceRestart, 0);
    EXPECT_EQ(c.consecutiveFailures, 0);
    EXPECT_EQ(c.encodedCount, 0);
    EXPECT_EQ(encoder->queueDepth(), 0);
    EXPECT_TRUE(samples.empty());
    EXPECT_TRUE(messagesAt(LogLevel::warning).empty());
}

TEST_F(FrameEncoderTest, OnlyTheFirstFailureOfARunIsLogged) {
    make();
    backend->last().encodeStatus = encodeError;
    for (int64_t index = 12; index < 27; ++index) encode(index);  // 15 failing encode calls
    EXPECT_EQ(messagesAt(LogLevel::warning), std::vector<std::string>{"Encode failed for frame 12: -12902"});
    auto c = encoder->counters();
    EXPECT_EQ(c.failedCount, 15);
    EXPECT_EQ(c.consecutiveFailures, 15);
    EXPECT_EQ(c.lostSinceRestart, 15);
    EXPECT_EQ(c.lastFailureStatus, encodeError);
    EXPECT_EQ(encoder->queueDepth(), 0);  // a refused picture is taken back

    // A delivered sample ends the run; the next failure, from an output this time, starts one.
    backend->last().encodeStatus = EncoderStatus::ok;
    encode(27);
    encode(28);
    session(0).succeedOldest();
    EXPECT_EQ(encoder->counters().consecutiveFailures, 0);
    session(0).failOldest(-5);
    EXPECT_EQ(messagesAt(LogLevel::warning),
              (std::vector<std::string>{"Encode failed for frame 12: -12902", "Encode failed for frame 28: -5"}));
    EXPECT_EQ(encoder->counters().failedCount, 16);
    EXPECT_EQ(encoder->queueDepth(), 0);
}

TEST_F(FrameEncoderTest, AFailureRunRestartsOnceItHasLastedHalfASecond) {
    backend->encodeStatus = encodeError;
    make();
    clock.advance(1000 * ms);
    int64_t index = 0;
    for (int i = 0; i < 15; ++i, clock.advance(25 * ms)) encode(index++);  // first failure at +0, last at +350 ms
    clock.set(clock.now() + 25 * ms);  // +400 ms: 15 failures, but not yet 0.5 s
    encode(index++);
    EXPECT_EQ(backend->sessions.size(), 1u);
    EXPECT_EQ(encoder->counters().generation, 0);

    clock.advance(100 * ms);  // +500 ms
    encode(index++);
    ASSERT_EQ(backend->sessions.size(), 2u);
    EXPECT_TRUE(session(0).invalidated);
    EXPECT_EQ(session(1).encodeCalls, 1);  // the picture went to the new session
    auto c = encoder->counters();
    EXPECT_EQ(c.generation, 1);
    EXPECT_EQ(c.restartCount, 1);
    EXPECT_EQ(c.consecutiveFailures, 1);  // the new session fails too (the backend still does)
    ASSERT_EQ(restarts.size(), 1u);
    EXPECT_EQ(restarts[0], (std::pair<int64_t, int32_t>{16, encodeError}));
    EXPECT_EQ(messagesAt(LogLevel::error),
              std::vector<std::string>{"Recording encoder stopped working (error -12902) and was started again; "
                                       "16 pictures were not recorded"});

    // A second run restarts only 2 s after the first restart.
    const int64_t restartedAt = clock.now();
    for (int i = 0; i < 20; ++i, clock.advance(50 * ms)) encode(index++);
    clock.set(restartedAt + 1999 * ms);
    encode(index++);
    EXPECT_EQ(encoder->counters().generation, 1);
    clock.set(restartedAt + 2000 * ms);
    encode(index++);
    EXPECT_EQ(encoder->counters().generation, 2);
    EXPECT_EQ(restarts.size(), 2u);
}

TEST_F(FrameEncoderTest, AnInvalidSessionRestartsOnTheNextPicture) {
    make();
    encode(0);
    encode(1);
    session(0).failOldest(EncoderStatus::invalidSession);
    EXPECT_TRUE(encoder->counters().sessionIsInvalid);
    encode(2);
    ASSERT_EQ(backend->sessions.size(), 2u);
    // Lost: picture 0, which failed, and picture 1, given up inside the old session.
    EXPECT_EQ(restarts, (std::vector<std::pair<int64_t, int32_t>>{{2, EncoderStatus::invalidSession}}));
    EXPECT_EQ(encoder->queueDepth(), 1);  // the restart emptied it; picture 2 is in the new session
    EXPECT_FALSE(encoder->counters().sessionIsInvalid);

    // The same status from the encode call itself, within 2 s: waits for the spacing.
    session(1).encodeStatus = EncoderStatus::invalidSession;
    encode(3);
    clock.advance(1500 * ms);
    encode(4);
    EXPECT_EQ(backend->sessions.size(), 2u);
    clock.advance(500 * ms);
    encode(5);
    EXPECT_EQ(backend->sessions.size(), 3u);
    // Pictures 3 and 4 refused by the session, and picture 2 still inside it.
    EXPECT_EQ(restarts.back(), (std::pair<int64_t, int32_t>{3, EncoderStatus::invalidSession}));
}

TEST_F(FrameEncoderTest, AFullSessionSilentForTwoSecondsIsRestarted) {
    make();  // lastCallbackAt starts at the creation time
    for (int i = 0; i < 8; ++i) encode(i);
    clock.advance(1999 * ms);
    encode(8);
    EXPECT_EQ(backend->sessions.size(), 1u);
    EXPECT_EQ(encoder->droppedCount(), 1);
    clock.advance(1 * ms);
    encode(9);
    ASSERT_EQ(backend->sessions.size(), 2u);
    EXPECT_TRUE(session(0).invalidated);
    EXPECT_EQ(encoder->queueDepth(), 1);  // reset to 0, then picture 9
    // The eight pictures the stalled session held, and picture 8 dropped while it was full.
    EXPECT_EQ(restarts, (std::vector<std::pair<int64_t, int32_t>>{{9, 0}}));
    EXPECT_EQ(encoder->failedCount(), 8);
    EXPECT_EQ(encoder->counters().lastCallbackAt, clock.now());
}

TEST_F(FrameEncoderTest, AnOutputKeepsAFullSessionFromCountingAsStalled) {
    make();
    for (int i = 0; i < 8; ++i) encode(i);
    clock.advance(1500 * ms);
    session(0).succeedOldest();
    encode(8);  // full again
    clock.advance(1900 * ms);
    encode(9);
    EXPECT_EQ(backend->sessions.size(), 1u);
    EXPECT_EQ(encoder->droppedCount(), 1);
}

// A replaced session's pictures are counted lost when it is replaced; its late reports change
// nothing, so every picture is counted exactly once.
TEST_F(FrameEncoderTest, LateOutputsOfAReplacedSessionAreCountedLostAtTheRestartAndIgnored) {
    make();
    for (int i = 0; i < 4; ++i) encode(i);
    session(0).failOldest(EncoderStatus::invalidSession);  // frame 0
    encode(4);                                             // restart; frame 4 goes to session 1
    ASSERT_EQ(backend->sessions.size(), 2u);
    ASSERT_EQ(restarts, (std::vector<std::pair<int64_t, int32_t>>{{4, EncoderStatus::invalidSession}}));
    const int64_t restartedAt = clock.now();
    session(1).encodeStatus = encodeError;
    encode(5);  // a failure of the new session
    clock.advance(100 * ms);

    session(0).succeedOldest();  // frame 1, late
    session(0).failOldest(encodeError);  // frame 2, late
    EXPECT_TRUE(samples.empty());
    auto c = encoder->counters();
    EXPECT_EQ(c.encodedCount, 0);
    EXPECT_EQ(c.failedCount, 5);                // frame 0, frames 1–3 given up, frame 5
    EXPECT_EQ(encoder->queueDepth(), 1);        // only frame 4
    EXPECT_EQ(c.lastCallbackAt, restartedAt);   // untouched
    EXPECT_EQ(c.lostSinceRestart, 1);           // the new session's failure
    EXPECT_EQ(c.consecutiveFailures, 1);

    session(1).succeedOldest();  // frame 4, current
    EXPECT_EQ(samples.size(), 1u);
    EXPECT_EQ(encoder->queueDepth(), 0);
    EXPECT_EQ(encoder->counters().lastCallbackAt, clock.now());
    // Six pictures given, each counted once.
    c = encoder->counters();
    EXPECT_EQ(c.encodedCount + c.droppedCount + c.failedCount, 6);
}

TEST_F(FrameEncoderTest, AFailedRestartReportsOnceAndLeavesTheEncoderInert) {
    make();
    encode(0);
    session(0).failOldest(EncoderStatus::invalidSession);
    backend->createStatus = -5;
    encode(1);
    EXPECT_EQ(failures, std::vector<std::string>{"The recording encoder stopped working and could not be started "
                                                 "again: Recording could not start: Video encoder creation failed "
                                                 "(-5) for ProRes 422"});
    EXPECT_EQ(messagesAt(LogLevel::error),
              std::vector<std::string>{"Recording encoder stopped working (error -12903) and could not be started "
                                       "again: Recording could not start: Video encoder creation failed (-5) for "
                                       "ProRes 422"});
    EXPECT_TRUE(restarts.empty());
    auto before = encoder->counters();
    for (int i = 2; i < 40; ++i, clock.advance(500 * ms)) encode(i);
    auto after = encoder->counters();
    EXPECT_EQ(backend->makeCalls, 2);
    EXPECT_EQ(failures.size(), 1u);
    // Every picture with no session to take it is lost, and counted once.
    EXPECT_EQ(after.droppedCount, before.droppedCount);
    EXPECT_EQ(after.failedCount, before.failedCount + 38);
    EXPECT_EQ(encoder->queueDepth(), 0);
}

TEST_F(FrameEncoderTest, ASessionThatCannotBeMadeFailsCreation) {
    struct Case {
        int32_t createStatus, prepareStatus;
        RecordingCodec codec;
        const char* detail;
    };
    for (const auto& c : {Case{-22, 0, RecordingCodec::h264Intra, "Video encoder creation failed (-22) for H.264 (all-intra)"},
                          Case{0, -12, RecordingCodec::proRes422HQ, "Video encoder creation failed (-12) for ProRes 422 HQ"}}) {
        backend->createStatus = c.createStatus;
        backend->prepareStatus = c.prepareStatus;
        try {
            make(c.codec);
            FAIL() << "no error for " << c.detail;
        } catch (const CaptureError& e) {
            EXPECT_EQ(e.kind(), CaptureError::Kind::startFailed);
            EXPECT_EQ(e.detail(), c.detail);
            EXPECT_EQ(e.message(), std::string("Recording could not start: ") + c.detail);
        }
    }
}

TEST_F(FrameEncoderTest, SessionSettingsFollowCodecScanAndColour) {
    using P = SessionProperty;
    auto keys = [](const CaptureFormat& f, RecordingCodec c) {
        std::vector<P> out;
        for (auto& [k, v] : FrameEncoder::sessionProperties(f, c)) out.push_back(k);
        return out;
    };
    auto value = [](const CaptureFormat& f, RecordingCodec c, P key) {
        for (auto& [k, v] : FrameEncoder::sessionProperties(f, c))
            if (k == key) return v;
        return SessionPropertyValue{};
    };
    const std::vector<P> common{P::colorPrimaries, P::transferFunction, P::yCbCrMatrix};
    for (auto codec : {RecordingCodec::proRes422HQ, RecordingCodec::proRes422, RecordingCodec::proRes422LT,
                       RecordingCodec::proRes422Proxy})
        EXPECT_EQ(keys(format, codec), (std::vector<P>{P::realTime, P::allowFrameReordering, P::expectedFrameRate,
                                                       P::colorPrimaries, P::transferFunction, P::yCbCrMatrix}));
    EXPECT_EQ(keys(format, RecordingCodec::hevcIntra),
              (std::vector<P>{P::realTime, P::allowFrameReordering, P::expectedFrameRate, P::maxKeyFrameInterval,
                              P::allowTemporalCompression, P::averageBitRate, P::profileLevel, P::colorPrimaries,
                              P::transferFunction, P::yCbCrMatrix}));
    EXPECT_EQ(value(format, RecordingCodec::hevcIntra, P::profileLevel), SessionPropertyValue(std::string("main")));
    EXPECT_EQ(value(format, RecordingCodec::h264Intra, P::profileLevel), SessionPropertyValue(std::string("high")));
    EXPECT_EQ(value(format, RecordingCodec::h264Intra, P::averageBitRate),
              SessionPropertyValue(targetBitrate(RecordingCodec::h264Intra, format)));
    EXPECT_EQ(value(format, RecordingCodec::h264Intra, P::maxKeyFrameInterval), SessionPropertyValue(int64_t(1)));
    EXPECT_EQ(value(format, RecordingCodec::proRes422, P::expectedFrameRate), SessionPropertyValue(50.0));

    CaptureFormat interlaced{1920, 1080, FrameRate(1, 25), ScanMode::interlacedUpperFieldFirst,
                             CapturePixelFormat::yuv422_10bit, VideoColorspace::rec709};
    auto k = keys(interlaced, RecordingCodec::proRes422);
    EXPECT_EQ(std::vector<P>(k.end() - 5, k.end() - 3), (std::vector<P>{P::fieldCount, P::fieldDetail}));
    EXPECT_EQ(value(interlaced, RecordingCodec::proRes422, P::fieldCount), SessionPropertyValue(int64_t(2)));
    EXPECT_EQ(value(interlaced, RecordingCodec::proRes422, P::fieldDetail), SessionPropertyValue(std::string("topFirst")));
    interlaced.scanMode = ScanMode::interlacedLowerFieldFirst;
    EXPECT_EQ(value(interlaced, RecordingCodec::proRes422, P::fieldDetail),
              SessionPropertyValue(std::string("bottomFirst")));
    interlaced.scanMode = ScanMode::progressiveSegmentedFrame;
    EXPECT_EQ(keys(interlaced, RecordingCodec::proRes422).size(), 6u);

    struct Colours {
        VideoColorspace space;
        const char *primaries, *transfer, *matrix;
    };
    for (auto c : {Colours{VideoColorspace::rec601, "smpte170m", "bt709", "smpte170m"},
                   Colours{VideoColorspace::rec709, "bt709", "bt709", "bt709"},
                   Colours{VideoColorspace::rec2020, "bt2020", "bt2020-10", "bt2020nc"}}) {
        CaptureFormat f = format;
        f.colorspace = c.space;
        EXPECT_EQ(value(f, RecordingCodec::proRes422, P::colorPrimaries), SessionPropertyValue(std::string(c.primaries)));
        EXPECT_EQ(value(f, RecordingCodec::proRes422, P::transferFunction), SessionPropertyValue(std::string(c.transfer)));
        EXPECT_EQ(value(f, RecordingCodec::proRes422, P::yCbCrMatrix), SessionPropertyValue(std::string(c.matrix)));
    }

    // A new session is given exactly these, in order.
    make(RecordingCodec::hevcIntra);
    EXPECT_EQ(session(0).properties, FrameEncoder::sessionProperties(format, RecordingCodec::hevcIntra));
    EXPECT_TRUE(session(0).prepared);
}

TEST_F(FrameEncoderTest, RefusedPropertiesAreLoggedUnlessNotSupported) {
    backend->propertyStatus[SessionProperty::averageBitRate] = -12901;
    backend->propertyStatus[SessionProperty::profileLevel] = EncoderStatus::propertyNotSupported;
    make(RecordingCodec::h264Intra);
    EXPECT_EQ(messagesAt(LogLevel::debug), std::vector<std::string>{"Video encoder property averageBitRate \u2192 -12901"});
    encode(0);  // the session works all the same
    EXPECT_EQ(session(0).encodeCalls, 1);
}

TEST_F(FrameEncoderTest, ReadyLineNamesCodecFormatAndHardware) {
    make();
    backend->hardware = true;
    format.frameRate = FrameRate(1001, 30000);
    format.scanMode = ScanMode::interlacedUpperFieldFirst;
    format.width = 1920;
    format.height = 1080;
    FrameEncoder hardware(format, RecordingCodec::hevcIntra, backend, clock);
    EXPECT_TRUE(hardware.isHardwareAccelerated());
    EXPECT_FALSE(encoder->isHardwareAccelerated());
    EXPECT_EQ(messagesAt(LogLevel::info),
              (std::vector<std::string>{"Encoder ready: ProRes 422 1280 \u00d7 720 p50 YCbCr 4:2:2 8-bit, hardware=false",
                                        "Encoder ready: HEVC (all-intra) 1920 \u00d7 1080 i29.97 YCbCr 4:2:2 8-bit, "
                                        "hardware=true"}));
}

TEST_F(FrameEncoderTest, FlushEmitsEverythingAndFinishEndsEncoding) {
    make();
    for (int i = 0; i < 5; ++i) encode(i);
    encoder->flush();
    EXPECT_EQ(samples.size(), 5u);
    EXPECT_EQ(encoder->queueDepth(), 0);
    encode(5);  // still usable
    EXPECT_EQ(session(0).encodeCalls, 6);

    encoder->finish();
    EXPECT_EQ(samples.size(), 6u);
    EXPECT_TRUE(session(0).invalidated);
    auto before = encoder->counters();
    for (int i = 6; i < 20; ++i) encode(i);
    encoder->flush();
    EXPECT_EQ(session(0).encodeCalls, 6);
    auto after = encoder->counters();
    // Pictures given to a finished encoder are counted lost.
    EXPECT_EQ(after.droppedCount, before.droppedCount);
    EXPECT_EQ(after.failedCount, before.failedCount + 14);
}

TEST_F(FrameEncoderTest, AFinishedEncoderNeverStartsANewSession) {
    make();
    encode(0);
    encode(1);
    session(0).failOldest(EncoderStatus::invalidSession);  // a restart is owed...
    encoder->finish();
    clock.advance(5000 * ms);
    encode(2);  // ...but the owner has finished
    EXPECT_EQ(backend->sessions.size(), 1u);
    EXPECT_EQ(encoder->counters().generation, 0);
    EXPECT_TRUE(restarts.empty());
}

TEST_F(FrameEncoderTest, OutputsAfterTheEncoderIsGoneAreIgnored) {
    make();
    encode(0);
    encode(1);
    session(0).failOldest(EncoderStatus::invalidSession);
    encode(2);  // restart: frame 1 stays with the replaced session
    auto replaced = backend->sessions.at(0);
    encoder.reset();  // finishes: frame 2 comes out first
    ASSERT_EQ(samples.size(), 1u);
    replaced->succeedOldest();
    EXPECT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].second, 2);
}

// MARK: - Listeners

TEST_F(FrameEncoderTest, ListenersFollowTheConnectionContract) {
    make();
    int64_t next = 0;
    const std::vector<test::ListenerSource> sources{
        {"encoded sample",
         [this](auto call) { return encoder->connectEncodedSample([call](const EncodedSample&, int64_t) { call(); }); },
         [&] {
             encode(next++);
             backend->last().succeedOldest();
         }},
        // A failed restart leaves the encoder inert, so that listener is called once at most
        // and cannot be checked this way; it is called from the same place as this one.
        {"restart", [this](auto call) { return encoder->connectRestart([call](int64_t, int32_t) { call(); }); },
         [&] {
             encode(next++);
             backend->last().failOldest(EncoderStatus::invalidSession);
             clock.advance(FrameEncoder::restartSpacingNanos);
             encode(next++);
         }},
    };
    for (const auto& source : sources) {
        test::expectSelfDisconnectEndsCalls(source);
        test::expectDisconnectWaitsForTheRunningCall(source);
    }
}
