/*
 * Drives the thumbnail service with a fake sample source and a fake decoder, so that request
 * order, cancelling, caching and eviction can be checked without a recording. A request queues
 * frames, a drain running beside the test fetches and decodes them one at a time, and the scaled
 * result goes into the cache and is reported through the callback. The fakes and the callback
 * share one Script with the test, which can hold a chosen decode to freeze the drain at a known
 * point. Tests then compare bookkeeping() snapshots and the recorded frame orders, waiting for the
 * drain to go idle before they judge its final result.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <random>
#include <set>

#include "support/TestSupport.h"
#include "timeline/TimelineThumbnailService.h"

namespace velmorant {
namespace {

using Service = TimelineThumbnailService;

// What the fakes read and record, shared with the test. A frame named in `hold` stays in its
// decode until `release()`, so the test can act while it is in flight.
struct Script {
    // Guards the fields below once a drain may be running. The tests set `hold` without it only
    // before a request starts one or after the last has gone idle.
    std::mutex mutex;
    std::condition_variable changed;
    // Frames in the order their decode began, including those whose decode then fails;
    // `thumbnails` has only the frames the service reported.
    std::vector<int64_t> decoded;
    std::vector<int64_t> thumbnails;
    std::set<int64_t> notFound, undecodable, notKey;
    std::optional<int64_t> hold;
    // True while a decode is waiting on `hold`. Tests wait for it before acting, because until
    // then the frame might still be in the queue.
    bool holding = false;
    // At a thumbnail height of 48 this gives a width of 85, since 160 × 48 / 90 = 85.3.
    int width = 160, height = 90;

    void release() {
        std::lock_guard lock(mutex);
        hold.reset();
        changed.notify_all();
    }
    std::vector<int64_t> decodedNow() {
        std::lock_guard lock(mutex);
        return decoded;
    }
    std::vector<int64_t> thumbnailsNow() {
        std::lock_guard lock(mutex);
        return thumbnails;
    }
    bool isHolding() {
        std::lock_guard lock(mutex);
        return holding;
    }
};

// Reads back the frame number that FakeSource writes as the whole payload of a sample, which is
// how the decoder knows which frame it was handed.
int64_t frameOf(const EncodedSample& sample) {
    int64_t frame = 0;
    std::memcpy(&frame, sample.data->data(), sizeof frame);
    return frame;
}

class FakeSource final : public Service::SampleSource {
public:
    explicit FakeSource(std::shared_ptr<Script> script) : script_(std::move(script)) {}
    std::optional<EncodedSample> sample(int64_t frame) override {
        std::lock_guard lock(script_->mutex);
        if (script_->notFound.contains(frame)) return std::nullopt;
        auto bytes = std::make_shared<std::vector<uint8_t>>(sizeof frame);
        std::memcpy(bytes->data(), &frame, sizeof frame);
        EncodedSample s;
        s.data = bytes;
        // The service is expected to pass over a sample that is not a key frame, so such a frame
        // must never show up in `decoded`.
        s.keyFrame = !script_->notKey.contains(frame);
        return s;
    }

private:
    std::shared_ptr<Script> script_;
};

class FakeDecoder final : public Service::PictureDecoder {
public:
    explicit FakeDecoder(std::shared_ptr<Script> script) : script_(std::move(script)) {}
    PixelBufferRef decode(const EncodedSample& sample) override {
        const int64_t frame = frameOf(sample);
        std::unique_lock lock(script_->mutex);
        // Recorded before the hold and the failure check, so a frame in flight and one that cannot
        // be decoded both count as attempted.
        script_->decoded.push_back(frame);
        if (script_->hold == frame) {
            script_->holding = true;
            script_->changed.notify_all();
            // Waiting gives up the mutex, which lets the test read the script and call release()
            // meanwhile. An empty `hold` differs from every frame, so resetting it ends the wait,
            // and the condition is tested again after a spurious wake-up.
            script_->changed.wait(lock, [&] { return script_->hold != frame; });
            script_->holding = false;
        }
        if (script_->undecodable.contains(frame)) return nullptr;
        PixelBufferRef picture = PixelBuffer::create(PixelFormat::bgra, script_->width, script_->height);
        // Fills the whole buffer, row padding included, with the low seven bits of the frame
        // number, so the picture has defined content that varies with the frame.
        std::memset(picture->data(), int(frame & 0x7F), picture->stride() * size_t(picture->height()));
        return picture;
    }

private:
    std::shared_ptr<Script> script_;
};

// Builds a service on the two fakes with a thumbnail height of 48. The default limit of 1,048,576
// bytes leaves room for the few thumbnails most tests make, each at least 85 × 4 × 48 = 16,320
// bytes; tests of eviction pass a smaller one.
std::shared_ptr<Service> makeService(const std::shared_ptr<Script>& script, int64_t maxBytes = 1 << 20) {
    auto service = Service::create(std::make_unique<FakeSource>(script), std::make_unique<FakeDecoder>(script),
                                   VideoColorspace::rec709, 48, maxBytes);
    // Captures the script and not the service: a callback owning its own service would keep it
    // alive for good, and the test that lets a service go would never see it end.
    service->setOnThumbnail([script](int64_t frame) {
        std::lock_guard lock(script->mutex);
        script->thumbnails.push_back(frame);
    });
    return service;
}

// Both conditions come from one snapshot, so they describe the same moment.
bool idle(const Service& service) {
    const auto b = service.bookkeeping();
    return !b.draining && b.pending.empty();
}

Service::Image image(int width, int height = 48) { return PixelBuffer::create(PixelFormat::bgra, width, height); }

TEST(TimelineThumbnailService, TheNewestRequestIsServedFirstInItsOwnOrderEachFrameOnce) {
    auto script = std::make_shared<Script>();
    script->hold = 1;
    const auto service = makeService(script);
    service->request({1, 2, 3});
    // Frame 1 has to be in its decode before more is requested; otherwise the queue seen below
    // would depend on timing.
    ASSERT_TRUE(test::waitFor([&] { return script->isHolding(); }));
    service->request({4, 5});
    // Repeats, the frame in flight and frames already waiting are skipped.
    service->request({6, 6, 1, 4});
    // {4, 5} went ahead of the waiting {2, 3}, then 6 went ahead of those. The second 6, the 1 in
    // flight and the waiting 4 added nothing.
    EXPECT_EQ(service->bookkeeping().pending, (std::vector<int64_t>{6, 4, 5, 2, 3}));
    EXPECT_EQ(service->bookkeeping().decoding, 1);
    script->release();
    ASSERT_TRUE(test::waitFor([&] { return idle(*service); }));
    EXPECT_EQ(script->decodedNow(), (std::vector<int64_t>{1, 6, 4, 5, 2, 3}));
    EXPECT_EQ(script->thumbnailsNow(), (std::vector<int64_t>{1, 6, 4, 5, 2, 3}));
    for (int64_t frame = 1; frame <= 6; ++frame) EXPECT_NE(service->imageNear(frame, 0), nullptr) << frame;
}

TEST(TimelineThumbnailService, ARequestOfOnlyCachedWaitingOrDecodingFramesSchedulesNothing) {
    auto script = std::make_shared<Script>();
    const auto service = makeService(script);
    service->request({1, 2});
    ASSERT_TRUE(test::waitFor([&] { return idle(*service) && script->thumbnailsNow().size() == 2; }));

    service->request({2, 1, 2});
    EXPECT_FALSE(service->bookkeeping().draining) << "all cached";

    script->hold = 10;
    service->request({10, 11});
    ASSERT_TRUE(test::waitFor([&] { return script->isHolding(); }));
    // One frame of each kind: 11 is waiting, 10 is being decoded and 1 is cached.
    service->request({11, 10, 1});
    EXPECT_EQ(service->bookkeeping().pending, std::vector<int64_t>{11});
    script->release();
    ASSERT_TRUE(test::waitFor([&] { return idle(*service); }));
    // Each frame appears once, so neither of the repeated requests led to a second decode.
    EXPECT_EQ(script->decodedNow(), (std::vector<int64_t>{1, 2, 10, 11}));
}

TEST(TimelineThumbnailService, CancellingKeepsTheOrderOfWhatStaysAndNeverTouchesTheCache) {
    auto script = std::make_shared<Script>();
    const auto service = makeService(script);
    service->store(image(85), 1);
    script->hold = 100;
    service->request({100});
    ASSERT_TRUE(test::waitFor([&] { return script->isHolding(); }));
    service->request({5, 50, 20, 70, 30});

    // The bounds belong to the range, so 20 stays while 5 and 70 go. The rest keep the order of
    // the request and are not sorted.
    service->cancelOutside(FrameRange{20, 60});
    auto b = service->bookkeeping();
    EXPECT_EQ(b.pending, (std::vector<int64_t>{50, 20, 30}));
    EXPECT_TRUE(Service::invariantsHold(b));

    service->cancelOutside(FrameRange{1000, 2000});
    b = service->bookkeeping();
    EXPECT_TRUE(b.pending.empty());
    EXPECT_TRUE(b.pendingSet.empty());
    EXPECT_EQ(b.decoding, 100) << "the frame in flight stays";
    EXPECT_NE(service->imageNear(1, 0), nullptr);

    script->release();
    ASSERT_TRUE(test::waitFor([&] { return idle(*service); }));
    EXPECT_EQ(script->decodedNow(), std::vector<int64_t>{100});
    // Frame 100 lies outside both ranges, yet its result is cached because its decode had already
    // begun. Frame 1 was outside too and is still there.
    EXPECT_EQ(service->bookkeeping().sortedFrames, (std::vector<int64_t>{1, 100}));
}

TEST(TimelineThumbnailService, ImageNearTakesTheNearestWithinToleranceAndTheEarlierOnATie) {
    auto script = std::make_shared<Script>();
    const auto service = makeService(script);
    EXPECT_EQ(service->imageNear(10, 100), nullptr) << "empty cache";
    const Service::Image at10 = image(85), at20 = image(86);
    service->store(at10, 10);
    service->store(at20, 20);
    struct Case {
        int64_t frame, tolerance;
        Service::Image expected;
    };
    // At 15 both pictures are 5 away and the earlier wins. A negative tolerance still finds an
    // exact match. From INT64_MIN to 10 is 2^63 + 10, more than INT64_MAX, so nothing matches;
    // from INT64_MIN + 20 it is 2^63 - 10, which is within reach, although the distance to 20
    // would already overflow a signed subtraction.
    const Case cases[] = {
        {10, 0, at10},  {11, 0, nullptr}, {15, 5, at10},  {16, 5, at20},   {14, 3, nullptr}, {5, 5, at10},
        {4, 5, nullptr}, {25, 5, at20},   {26, 5, nullptr}, {20, -1, at20}, {15, -1, nullptr},
        // Far-apart frames neither overflow nor match out of reach.
        {INT64_MIN, INT64_MAX, nullptr},  {INT64_MIN + 20, INT64_MAX, at10}, {INT64_MAX, INT64_MAX, at20},
    };
    for (const Case& c : cases) EXPECT_EQ(service->imageNear(c.frame, c.tolerance), c.expected) << c.frame << " ±" << c.tolerance;
}

TEST(TimelineThumbnailService, EveryStoredThumbnailHasItsOwnSerialAcrossServices) {
    auto script = std::make_shared<Script>();
    const auto first = makeService(script);
    const auto second = makeService(script);
    EXPECT_EQ(first->storedNear(10, 0).image, nullptr);
    // Zero stands for no picture, so a stored thumbnail must never be given it.
    EXPECT_EQ(first->storedNear(10, 0).serial, 0u);
    // The very same picture stored again, at the same frame, and by a later series' service.
    const Service::Image picture = image(85);
    // The picture pointer is the same all three times, so only the serial can tell one storage
    // from another, even between two services.
    first->store(picture, 10);
    const auto a = first->storedNear(10, 0);
    first->store(picture, 10);
    const auto b = first->storedNear(12, 2);
    second->store(picture, 10);
    const auto c = second->storedNear(10, 0);
    EXPECT_EQ(a.image, picture);
    EXPECT_EQ(b.image, picture);
    EXPECT_NE(a.serial, 0u);
    EXPECT_NE(a.serial, b.serial);
    EXPECT_NE(b.serial, c.serial);
    EXPECT_NE(a.serial, c.serial);
}

TEST(TimelineThumbnailService, StoringCountsStrideTimesHeightAndEvictsByFirstStorage) {
    auto script = std::make_shared<Script>();
    const Service::Image a = image(85), b = image(200), c = image(10);
    const int64_t sa = Service::byteSize(*a), sb = Service::byteSize(*b), sc = Service::byteSize(*c);
    EXPECT_EQ(sa, int64_t(a->stride()) * 48);
    EXPECT_GE(a->stride(), size_t(85 * 4));
    // The limit fits the three pictures exactly, so any growth in the total forces an eviction.
    const auto service = makeService(script, sa + sb + sc);
    service->store(a, 3);
    service->store(b, 1);
    service->store(c, 2);
    // Replaced in place: the byte count follows, the eviction order does not move.
    service->store(image(10), 3);
    auto book = service->bookkeeping();
    EXPECT_EQ(book.order, (std::vector<int64_t>{3, 1, 2}));
    EXPECT_EQ(book.cachedBytes, sc + sb + sc);
    EXPECT_TRUE(Service::invariantsHold(book));
    // Reading does not count as use.
    EXPECT_NE(service->imageNear(3, 0), nullptr);
    // The cache holds sb + 2 × sc, so adding sa goes over the limit by sc. Evicting frame 3, which
    // now has the small picture, frees exactly sc, and a total equal to the limit is allowed.
    service->store(image(85), 4);
    book = service->bookkeeping();
    EXPECT_EQ(book.order, (std::vector<int64_t>{1, 2, 4})) << "frame 3 was stored first";
    EXPECT_EQ(book.sortedFrames, (std::vector<int64_t>{1, 2, 4}));
    EXPECT_LE(book.cachedBytes, service->maxCachedBytes());
    EXPECT_TRUE(Service::invariantsHold(book));
}

// The limit is 1000 bytes and the thumbnail for frame 8 needs at least 16,320. Eviction goes on
// past frame 7 to the new thumbnail itself, leaving an empty cache and a byte count of zero, and
// the callback is still called.
TEST(TimelineThumbnailService, AThumbnailLargerThanTheWholeCacheEvictsItselfAndStillReports) {
    auto script = std::make_shared<Script>();
    const auto service = makeService(script, 1000);
    service->store(image(2, 2), 7);
    service->request({8});
    ASSERT_TRUE(test::waitFor([&] { return script->thumbnailsNow() == std::vector<int64_t>{8}; }));
    ASSERT_TRUE(test::waitFor([&] { return idle(*service); }));
    const auto book = service->bookkeeping();
    EXPECT_TRUE(book.order.empty());
    EXPECT_EQ(book.cachedBytes, 0);
    EXPECT_TRUE(Service::invariantsHold(book));
}

TEST(TimelineThumbnailService, AFrameThatCannotBeFoundOrDecodedIsDroppedAndMayBeAskedForAgain) {
    auto script = std::make_shared<Script>();
    script->notFound = {1};
    script->undecodable = {2};
    script->notKey = {3};
    const auto service = makeService(script);
    service->request({1, 2, 3});
    ASSERT_TRUE(test::waitFor([&] { return idle(*service); }));
    EXPECT_EQ(script->decodedNow(), std::vector<int64_t>{2}) << "a frame not found or not a key frame is not decoded";
    EXPECT_TRUE(script->thumbnailsNow().empty());
    EXPECT_TRUE(service->bookkeeping().order.empty());

    {
        // Failures are not remembered by the service, so once the script lets these frames
        // through, a second request tries all three.
        std::lock_guard lock(script->mutex);
        script->notFound.clear();
        script->undecodable.clear();
        script->notKey.clear();
    }
    service->request({1, 2, 3});
    ASSERT_TRUE(test::waitFor([&] { return idle(*service) && script->thumbnailsNow().size() == 3; }));
    // The leading 2 is the failed attempt of the first round; the rest is the second request in
    // its own order.
    EXPECT_EQ(script->decodedNow(), (std::vector<int64_t>{2, 1, 2, 3}));
}

TEST(TimelineThumbnailService, ClearDuringADecodeLetsItsResultLandInTheEmptiedCache) {
    auto script = std::make_shared<Script>();
    script->hold = 7;
    const auto service = makeService(script);
    service->store(image(85), 1);
    service->request({7, 8});
    ASSERT_TRUE(test::waitFor([&] { return script->isHolding(); }));
    // Empties the queue and the cache but does not stop the decode of frame 7, whose picture
    // arrives afterwards and is stored and reported as usual. Frame 8 was only waiting and is
    // never decoded.
    service->clear();
    auto book = service->bookkeeping();
    EXPECT_TRUE(book.pending.empty());
    EXPECT_TRUE(book.order.empty());
    EXPECT_EQ(book.cachedBytes, 0);
    script->release();
    ASSERT_TRUE(test::waitFor([&] { return idle(*service); }));
    EXPECT_EQ(script->thumbnailsNow(), std::vector<int64_t>{7});
    book = service->bookkeeping();
    EXPECT_EQ(book.order, std::vector<int64_t>{7});
    EXPECT_EQ(script->decodedNow(), std::vector<int64_t>{7});
}

TEST(TimelineThumbnailService, AServiceLetGoDuringADecodeEndsWhenTheDecodeDoes) {
    auto script = std::make_shared<Script>();
    script->hold = 1;
    auto service = makeService(script);
    // A weak pointer lets the test watch the service without keeping it alive.
    const std::weak_ptr<Service> watched = service;
    service->request({1, 2});
    ASSERT_TRUE(test::waitFor([&] { return script->isHolding(); }));
    // Gives up the test's only owning reference while a decode is held, so whatever keeps the
    // service from expiring now is the drain.
    service.reset();
    EXPECT_FALSE(watched.expired()) << "the drain keeps it";
    script->release();
    EXPECT_TRUE(test::waitFor([&] { return watched.expired(); }));
}

TEST(TimelineThumbnailService, ScalesUniformlyToTheThumbnailHeight) {
    struct Case {
        PixelFormat format;
        int width, height, expectedWidth;
    };
    // The width follows from width × 48 / height: 1920 × 48 / 1080 = 85.3 gives 85 and 720 × 48 /
    // 576 gives 60. The tall picture works out at 48 × 48 / 4000 = 0.58 and must still be one
    // pixel wide, not zero.
    const Case cases[] = {{PixelFormat::uyvy422, 1920, 1080, 85},
                          {PixelFormat::v210, 1280, 720, 85},
                          {PixelFormat::bgra, 160, 90, 85},
                          {PixelFormat::argb, 720, 576, 60},
                          {PixelFormat::yuv422p10, 48, 4000, 1}};
    // One transfer serves all the cases, so it has to cope with the format and size changing from
    // call to call.
    LetterboxTransfer transfer;
    for (const Case& c : cases) {
        const PixelBufferRef picture = PixelBuffer::create(c.format, c.width, c.height);
        // Planes may differ in stride and height, so each is filled by its own measures. Only
        // format and size are checked afterwards, not the colours.
        for (int p = 0; p < picture->planeCount(); ++p)
            std::memset(picture->data(p), 0x40, picture->stride(p) * size_t(picture->planeHeight(p)));
        const Service::Image out = Service::scaled(*picture, 48, transfer);
        ASSERT_NE(out, nullptr) << c.width << "×" << c.height;
        EXPECT_EQ(out->format(), PixelFormat::bgra);
        EXPECT_EQ(out->width(), c.expectedWidth) << c.width << "×" << c.height;
        EXPECT_EQ(out->height(), 48);
    }
}

TEST(TimelineThumbnailService, KeepsItsInvariantsThroughARandomRun) {
    auto script = std::make_shared<Script>();
    // At 64 × 48 the scaled thumbnail keeps its size, so the limit below holds exactly six of
    // them, and with 41 possible frames eviction happens often.
    script->width = 64;
    script->height = 48;
    script->undecodable = {3, 17};
    const auto service = makeService(script, 6 * Service::byteSize(*image(64)));
    // A fixed seed repeats the same actions with a given standard library; how they interleave
    // with the drain still varies from run to run.
    std::mt19937 random(20261217);
    std::uniform_int_distribution<int64_t> frame(0, 40);
    std::uniform_int_distribution<int> action(0, 9);
    for (int step = 0; step < 400; ++step) {
        const int what = action(random);
        // Of ten equally likely values, six request 1 to 10 frames, two cancel outside a window,
        // one clears and one reads.
        if (what < 6) {
            std::vector<int64_t> frames(size_t(action(random)) + 1);
            for (int64_t& f : frames) f = frame(random);
            service->request(frames);
        } else if (what < 8) {
            const int64_t lower = frame(random);
            service->cancelOutside(FrameRange{lower, lower + 10});
        } else if (what == 8) {
            service->clear();
        } else {
            (void)service->imageNear(frame(random), 2);
        }
        // Checked without waiting, so snapshots taken in the middle of a drain must satisfy the
        // invariants too. A failure stops the run at its first bad step.
        ASSERT_TRUE(Service::invariantsHold(service->bookkeeping())) << "step " << step;
    }
    ASSERT_TRUE(test::waitFor([&] { return idle(*service); }));
    const auto book = service->bookkeeping();
    EXPECT_TRUE(Service::invariantsHold(book));
    EXPECT_LE(book.cachedBytes, service->maxCachedBytes());
}

}  // namespace
}  // namespace velmorant
