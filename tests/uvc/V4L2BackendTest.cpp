/*
 * Runs V4L2Backend against FakeV4L2Io, a scripted driver, and checks both what the backend reports
 * and what it leaves behind in that driver. Listing tests build a device table and compare the
 * formats that come out. The streaming tests share a fixture that opens, applies a format and
 * starts; each test then delivers pictures and reads them back. Counts of open descriptors, mapped
 * buffers and queued buffers show whether the backend returned what it took.
 */
#include <gtest/gtest.h>

#include "devices/uvc/V4L2Backend.h"
#include "support/FakeV4L2Io.h"

namespace velmorant {
namespace {

using test::FakeV4L2Device;
using test::FakeV4L2Io;

// Builds a discrete size: stepwise keeps its default of false, so the fake answers with the width,
// height and interval list given here.
FakeV4L2Device::Size size(uint32_t w, uint32_t h, std::vector<v4l2_fract> intervals) {
    FakeV4L2Device::Size s;
    s.discrete = {w, h};
    s.intervals = std::move(intervals);
    return s;
}

TEST(V4L2Backend, ListsDiscreteAndStepwiseFormatsWithExactFractionalIntervals) {
    FakeV4L2Io webcamIo(test::FakeCameras::webcam());
    auto webcam = V4L2Backend("/dev/video0", webcamIo).formats();
    // Three MJPEG sizes plus three YUYV sizes give six entries, in the order of the device's
    // tables; index 5 is therefore the last YUYV size.
    ASSERT_EQ(webcam.size(), 6u);
    EXPECT_EQ(webcam[0].fourcc, UvcFourcc::mjpeg);
    EXPECT_EQ(webcam[0].width, 1920);
    ASSERT_EQ(webcam[0].ranges.size(), 3u);
    EXPECT_EQ(webcam[0].ranges[1].minFrameDuration, MediaTime::make(1001, 30000));
    // The timescale is checked on its own, so 1001/30000 has to arrive as the driver's own
    // fraction and not as a rounded 29.97.
    EXPECT_EQ(webcam[0].ranges[1].minFrameDuration.timescale, 30000);
    EXPECT_NEAR(webcam[0].ranges[1].maxFrameRate, 29.97, 0.001);
    EXPECT_EQ(webcam[1].ranges[1].minFrameDuration, MediaTime::make(1001, 60000));
    EXPECT_DOUBLE_EQ(webcam[1].ranges[1].minFrameRate, webcam[1].ranges[1].maxFrameRate);  // discrete
    EXPECT_EQ(webcam[5].fourcc, UvcFourcc::yuyv);
    EXPECT_EQ(webcam[5].width, 160);
    EXPECT_EQ(webcamIo.openCount(), 0);  // asked and closed again

    // Stepwise sizes become the standard sizes inside the range that the steps reach.
    FakeV4L2Io boxIo(test::FakeCameras::captureBox());
    auto box = V4L2Backend("/dev/video2", boxIo).formats();
    std::vector<std::pair<int, int>> sizes;
    for (const auto& f : box) sizes.emplace_back(f.width, f.height);
    // The box steps by 16 from 320 and by 8 from 240. 720×576 is reached because 320 + 25·16 = 720
    // and 240 + 42·8 = 576.
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{640, 480}, {720, 480}, {720, 576}, {1280, 720}, {1920, 1080}}));
    ASSERT_EQ(box[4].ranges.size(), 1u);
    // Durations and rates run opposite ways: the longest interval, 1/1 s, gives the lowest rate,
    // and the shortest, 1/60 s, the highest.
    EXPECT_NEAR(box[4].ranges[0].minFrameRate, 1.0, 1e-9);
    EXPECT_NEAR(box[4].ranges[0].maxFrameRate, 60.0, 1e-9);
}

TEST(V4L2Backend, DropsZeroAndAbsurdSizesAndEmptyIntervals) {
    FakeV4L2Device d;
    // The first three sizes carry a good 1/30 interval, so it is the size alone that drops them.
    // The last size is good and carries the bad intervals: zero numerators, zero denominators and
    // 1/100000, which would be 100000 fps.
    d.formats = {{V4L2_PIX_FMT_YUYV,
                  {size(0, 720, {{1, 30}}), size(1280, 0, {{1, 30}}), size(100000, 100000, {{1, 30}}),
                   size(1280, 720, {{0, 0}, {0, 30}, {1, 0}, {1, 100000}, {1, 25}})}}};
    FakeV4L2Io io(d);
    auto formats = V4L2Backend("/dev/video0", io).formats();
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_EQ(formats[0].width, 1280);
    ASSERT_EQ(formats[0].ranges.size(), 1u);  // only 1/25 is a rate
    EXPECT_EQ(formats[0].ranges[0].minFrameDuration, MediaTime::make(1, 25));
}

class V4L2Streaming : public ::testing::Test {
protected:
    // The order matters: the fake sizes its buffers from the format in force when they are
    // requested, so applying first gives 640 · 480 · 2 = 614400 bytes each.
    void SetUp() override {
        backend.open();
        backend.apply(UvcFormat{UvcFourcc::yuyv, 640, 480, {}}, MediaTime::make(1, 30));
        backend.startStreaming();
    }
    // The two empty optionals leave byte count and buffer index to the fake, and the final 0 means
    // no dequeue error. Tests overwrite single members to make a bad delivery.
    FakeV4L2Device::Delivery picture(uint8_t seed, int64_t ts = 5'000'000'000) {
        return {test::packedPicture(640, 480, seed), std::nullopt, std::nullopt, V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC, ts, 0};
    }
    // Must stay declared before backend, which is constructed with it; members are destroyed in
    // reverse order, so the driver outlives its user.
    FakeV4L2Io io{test::FakeCameras::webcam()};
    V4L2Backend backend{"/dev/video0", io};
    UvcSample sample;
};

TEST_F(V4L2Streaming, HandsOutOnlyTheNewestPictureAndGivesEveryBufferBack) {
    EXPECT_EQ(io.with([](auto& d) { return d.timeperframe.denominator; }), 30u);
    EXPECT_EQ(backend.readFrame(0, sample), UvcReadResult::timeout);
    io.deliver(picture(1, 1'000'000'000));
    io.deliver(picture(2, 1'033'000'000));
    io.deliver(picture(3, 1'066'000'000));
    ASSERT_EQ(backend.readFrame(0, sample), UvcReadResult::frame);
    // Byte 0 of a packed picture equals its seed, so this one comparison tells picture 3 from
    // pictures 1 and 2.
    EXPECT_EQ(sample.data[0], test::packedPicture(640, 480, 3)[0]);
    EXPECT_EQ(sample.size, 640u * 480 * 2);
    EXPECT_EQ(sample.bytesPerLine, 1280u);
    EXPECT_EQ(sample.timestampNanos, 1'066'000'000);
    EXPECT_EQ(io.queuedBuffers(), 3u);  // the two older ones went back; the newest is held
    // Even a read that finds nothing gives back the buffer held since the last one, which takes
    // the count from 3 to 4. Sample data from the earlier read must not be used after this call.
    EXPECT_EQ(backend.readFrame(0, sample), UvcReadResult::timeout);
    EXPECT_EQ(io.queuedBuffers(), 4u);

    // A driver without monotonic stamps gives no time stamp.
    auto unknownClock = picture(4);
    unknownClock.flags = V4L2_BUF_FLAG_TIMESTAMP_UNKNOWN;
    io.deliver(unknownClock);
    ASSERT_EQ(backend.readFrame(0, sample), UvcReadResult::frame);
    EXPECT_FALSE(sample.timestampNanos);
    // Closes straight from the streaming state, with a picture still held; the mappings and the
    // descriptor must be released all the same.
    backend.close();
    EXPECT_EQ(io.mappedBuffers(), 0u);
    EXPECT_EQ(io.openCount(), 0);
}

TEST_F(V4L2Streaming, DropsAndCountsBuffersThatCannotBeRead) {
    const uint32_t length = 640 * 480 * 2;
    struct Case {
        const char* what;
        std::optional<uint32_t> bytesused;
        std::optional<uint32_t> index;
        uint32_t flags;
    };
    // An empty optional means the fake answers correctly for that member, so each row has one
    // thing wrong. A byte count of 0 is a claim of its own and differs from no value. Index 9 lies
    // past the four granted buffers, so there the fake takes no buffer off its queue.
    const Case cases[] = {
        {"claims more bytes than the buffer holds", length + 1, std::nullopt, V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC},
        {"claims a huge byte count", 0xffffffffu, std::nullopt, V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC},
        {"falls short of the picture", length - 1, std::nullopt, V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC},
        {"is empty", 0u, std::nullopt, V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC},
        {"names a buffer that does not exist", std::nullopt, 9u, V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC},
        {"is flagged as damaged", std::nullopt, std::nullopt, V4L2_BUF_FLAG_ERROR | V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC},
    };
    uint64_t expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto bad = picture(7);
        bad.bytesused = c.bytesused;
        bad.index = c.index;
        bad.flags = c.flags;
        io.deliver(bad);
        EXPECT_EQ(backend.readFrame(0, sample), UvcReadResult::badFrame);
        EXPECT_EQ(backend.badFrames(), ++expected);
        EXPECT_EQ(io.queuedBuffers(), 4u);  // a dropped buffer goes back to the driver
    }
    // A good picture behind a bad one is still handed out; the bad one is counted.
    auto bad = picture(8);
    // The claim exceeds the buffer by 4096 bytes, while the picture delivered next is correct; a
    // single read has to get past the first to reach the second.
    bad.bytesused = length + 4096;
    io.deliver(bad);
    io.deliver(picture(9));
    ASSERT_EQ(backend.readFrame(0, sample), UvcReadResult::frame);
    EXPECT_EQ(sample.size, length);
    EXPECT_EQ(backend.badFrames(), expected + 1);
}

TEST_F(V4L2Streaming, ReportsAnUnplugWhetherPollOrDequeueSeesIt) {
    // The good picture ahead of the error is dequeued first, yet the read reports the unplug and
    // not that picture.
    FakeV4L2Device::Delivery gone;
    gone.error = ENODEV;
    io.deliver(picture(1));
    io.deliver(gone);
    EXPECT_EQ(backend.readFrame(0, sample), UvcReadResult::unplugged);
    // From here on poll and every ioctl of the fake return -ENODEV, so the second read meets the
    // loss without any delivery being queued.
    io.unplug();
    EXPECT_EQ(backend.readFrame(0, sample), UvcReadResult::unplugged);
    backend.close();  // releasing a vanished camera does not fail
}

TEST(V4L2Backend, OpenFailuresCarryTheSystemErrorAndNonCaptureNodesAreRefused) {
    for (int code : {EACCES, EBUSY, ENOENT}) {
        FakeV4L2Device d = test::FakeCameras::webcam();
        d.openError = code;
        FakeV4L2Io io(d);
        V4L2Backend backend("/dev/video0", io);
        try {
            backend.open();
            // Reached when open() did not throw; without it a silent success would pass the test.
            ADD_FAILURE() << "opened";
        } catch (const UvcBackendError& e) {
            EXPECT_EQ(e.code(), code);
        }
    }
    FakeV4L2Device metadata = test::FakeCameras::webcam();
    // Streaming stays set and video capture is missing, so the refusal has to come from the
    // capture capability. The node itself opens, which is why the open count is checked
    // afterwards: the descriptor must be closed before the exception leaves.
    metadata.deviceCaps = V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING;
    FakeV4L2Io io(metadata);
    V4L2Backend backend("/dev/video1", io);
    EXPECT_THROW(backend.open(), UvcBackendError);
    EXPECT_EQ(io.openCount(), 0);

    FakeV4L2Device greedy = test::FakeCameras::webcam();
    // The fake grants this number whatever count is requested. Starting must fail on 64 buffers
    // and leave none of them mapped.
    greedy.grantedBuffers = 64;
    FakeV4L2Io greedyIo(greedy);
    V4L2Backend greedyBackend("/dev/video0", greedyIo);
    greedyBackend.open();
    EXPECT_THROW(greedyBackend.startStreaming(), UvcBackendError);
    EXPECT_EQ(greedyIo.mappedBuffers(), 0u);
}

}  // namespace
}  // namespace velmorant
