#include <gtest/gtest.h>

#include "base/HostTime.h"
#include "capture/CaptureStatistics.h"
#include "capture/TimedAudioPacket.h"
#include "capture/TimedFrame.h"

using namespace velmorant;

TEST(CaptureFrame, CopiesSharePicturesAndSamples) {
    TimedFrame timed;
    timed.frame.pixelBuffer = PixelBuffer::create(PixelFormat::uyvy422, 64, 16);
    timed.frame.hostTime = HostTime::toMediaTime(HostTime::now());
    timed.frame.inputFrames.push_back(
        SwitcherInputFrame{Uuid::random(), 1, "Cam 1", PixelBuffer::create(PixelFormat::uyvy422, 64, 16), std::nullopt});
    timed.frameIndex = 7;
    timed.sequence = 8;

    TimedFrame copy = timed;
    EXPECT_EQ(copy.frame.pixelBuffer.get(), timed.frame.pixelBuffer.get());
    EXPECT_EQ(copy.frame.inputFrames[0].pixelBuffer.get(), timed.frame.inputFrames[0].pixelBuffer.get());
    EXPECT_EQ(timed.frame.pixelBuffer.use_count(), 2);
    // Fields filled in later change only the copy they are written to.
    copy.frame.presentedAt = 12.5;
    EXPECT_FALSE(timed.frame.presentedAt.has_value());

    TimedAudioPacket audio{{std::make_shared<const std::vector<uint8_t>>(64), 4, {48000, 2, 32}, {}, {}, {}},
                           MediaTime::zero()};
    auto audioCopy = audio;
    EXPECT_EQ(audioCopy.packet.data.get(), audio.packet.data.get());
}

TEST(CaptureStatistics, EqualityComparesHostTimesAsMediaTimes) {
    CaptureStatistics fresh;
    EXPECT_FALSE(fresh.lastFrameHostTime.isValid());
    EXPECT_EQ(fresh, CaptureStatistics{});  // two invalid host times are equal

    auto a = fresh, b = fresh;
    a.lastFrameHostTime = MediaTime::make(1, 1);
    b.lastFrameHostTime = MediaTime::make(2, 1);
    EXPECT_NE(a, b);
    b.lastFrameHostTime = MediaTime::make(1'000'000'000, 1'000'000'000);  // the same second on another scale
    EXPECT_EQ(a, b);
    b.noSignalFrames = 1;
    EXPECT_NE(a, b);
}
