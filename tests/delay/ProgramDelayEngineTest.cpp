#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include <fmt/format.h>

#include "delay/ProgramDelayEngine.h"
#include "recording/FrameSource.h"
#include "support/ConnectionContract.h"
#include "support/TestSupport.h"

extern "C" {
#include <libavutil/error.h>
}

using namespace velmorant;

namespace {

// A recording held in memory: every frame of a settable range can be read unless marked
// missing; a sample carries its frame number as its bytes.
class FakeRecording final : public FrameSource {
public:
    std::shared_ptr<const SegmentIndex> index() const override { return nullptr; }
    std::optional<FrameRange> ringRange() const override {
        std::lock_guard g(lock_);
        return range_;
    }
    std::optional<EncodedSample> ringSample(int64_t frame) const override {
        std::lock_guard g(lock_);
        if (!range_ || !range_->contains(frame) || missing_.contains(frame)) return std::nullopt;
        auto bytes = std::make_shared<std::vector<uint8_t>>(sizeof frame);
        std::memcpy(bytes->data(), &frame, sizeof frame);
        EncodedSample s;
        s.data = std::move(bytes);
        s.pts = MediaTime::make(frame, 25);
        s.dts = s.pts;
        s.duration = MediaTime::make(1, 25);
        s.description = description_;
        return s;
    }
    std::vector<TimedAudioPacket> audioPackets(const MediaTime&, const MediaTime&) const override { return {}; }
    double segmentSeconds() const override { return 2; }
    void protect(const std::unordered_set<Uuid>&) override {}
    void unprotect(const std::unordered_set<Uuid>&) override {}

    void setRange(std::optional<FrameRange> range) {
        std::lock_guard g(lock_);
        range_ = range;
    }
    void setMissing(int64_t frame) {
        std::lock_guard g(lock_);
        missing_.insert(frame);
    }

private:
    mutable std::mutex lock_;
    std::optional<FrameRange> range_;
    std::set<int64_t> missing_;
    std::shared_ptr<const CodecDescription> description_ = [] {
        auto d = std::make_shared<CodecDescription>();
        d->fourcc = fourCC("apcn");
        d->codecName = "prores";
        d->width = d->height = 2;
        return d;
    }();
};

int64_t frameOf(const EncodedSample& s) {
    int64_t frame = 0;
    std::memcpy(&frame, s.data->data(), sizeof frame);
    return frame;
}

int64_t tagOf(const PixelBufferRef& picture) {
    int64_t frame = 0;
    std::memcpy(&frame, picture->data(0), sizeof frame);
    return frame;
}

// An engine over a fake recording, ticked by hand on a clock that moves only when told. The
// decoder tags each picture with its frame number and fails the frames in `failDecode`.
struct DelayFixture {
    TestHostClock clock;
    FrameRate rate;
    std::shared_ptr<FakeRecording> source = std::make_shared<FakeRecording>();
    std::shared_ptr<FrameLocator> locator = std::make_shared<FrameLocator>(source);
    std::shared_ptr<ProgramTimeline> timeline;
    std::shared_ptr<VideoFrameStore> output = std::make_shared<VideoFrameStore>();
    std::atomic<int64_t> live{0};
    std::atomic<int> decodes{0};
    std::atomic<int64_t> decodeCost{0};
    std::mutex failLock;
    std::set<int64_t> failDecode;
    // Called by each decode before it answers (on the delay's decode thread for a frame decoded
    // ahead); set and cleared while nothing decodes.
    std::function<void(int64_t)> beforeDecode;
    std::shared_ptr<ProgramDelayEngine> engine;
    std::vector<ProgramDelayEngine::Event> events;
    std::vector<ProgramDelayState> states;
    std::vector<int64_t> shown;
    ConnectionBag connections;

    explicit DelayFixture(FrameRate rate = FrameRate(1, 25), double minimumSeconds = 1) : rate(rate) {
        timeline = std::make_shared<ProgramTimeline>(rate);
        ProgramDelayEngine::Options options;
        options.clock = &clock;
        options.runsTimer = false;
        options.decoderSessions = [this](const CodecDescription&, PixelFormat, int& status) {
            struct Session final : FrameDecoder::Session {
                DelayFixture* f;
                Answer decode(std::span<const EncodedSample> run) override {
                    ++f->decodes;
                    f->clock.advance(f->decodeCost.load());
                    const int64_t frame = frameOf(run.back());
                    if (f->beforeDecode) f->beforeDecode(frame);
                    {
                        std::lock_guard g(f->failLock);
                        if (f->failDecode.contains(frame)) return Answer{0, AVERROR_INVALIDDATA, nullptr};
                    }
                    auto picture = PixelBuffer::create(PixelFormat::uyvy422, 4, 2);
                    std::memcpy(picture->data(0), &frame, sizeof frame);
                    return Answer{0, 0, picture};
                }
            };
            status = 0;
            auto s = std::make_unique<Session>();
            s->f = this;
            return s;
        };
        CaptureFormat format;
        format.width = 64;
        format.height = 64;
        format.frameRate = rate;
        SafetyBuffer safety;
        safety.minimumSeconds = minimumSeconds;
        safety.frameRate = rate;
        engine = ProgramDelayEngine::create(locator, timeline, output, format, safety, options);
        engine->setLiveFrameProvider([this]() -> std::optional<int64_t> { return live.load(); });
        connections.add(engine->connectEvent([this](const ProgramDelayEngine::Event& e) { events.push_back(e); }));
        connections.add(engine->connectStateChange([this](const ProgramDelayState& s) { states.push_back(s); }));
        connections.add(engine->connectFrameShown([this](int64_t frame) { shown.push_back(frame); }));
    }
    ~DelayFixture() { engine.reset(); }

    // Frames 0…newest recorded; the live head is the newest.
    void record(int64_t newest, int64_t oldest = 0) {
        source->setRange(FrameRange{oldest, newest});
        live = newest;
    }
    // Records frames 0…3000 and starts the delay 600 frames behind the live head.
    void startOnAirAt2400() {
        record(3000);
        engine->start(600, false);
        run();
        ASSERT_EQ(published(), 2400);
    }
    // Runs what is queued, and the decodes ahead it started.
    void run() {
        engine->queue().drain();
        engine->queue().sync([&] { engine->finishDecoding(); });
    }
    // Moves the clock on by `frames` frame periods (rounded up to the nanosecond) and ticks; the
    // tick's decodes ahead are done when it returns.
    void tick(double frames = 0) {
        run();
        clock.advance(int64_t(std::ceil(frames * 1e9 / rate.fps())));
        engine->queue().sync([&] {
            engine->tick();
            engine->finishDecoding();
        });
    }
    template <class F>
    auto onQueue(F&& f) {
        run();
        return *engine->queue().syncResult(std::forward<F>(f));
    }
    ProgramDelayState state() { return onQueue([&] { return engine->state(); }); }
    std::optional<int64_t> shownFrame() { return onQueue([&] { return engine->shownFrame(); }); }
    int64_t clockFrame() {
        return onQueue([&] { return engine->clock().frame(HostTime::toMediaTime(clock.now())); });
    }
    int64_t published() const { return output->frame() ? output->frame()->frameIndex : -1; }
};

const auto onAirState = ProgramDelayState::onAir();
const auto waiting = ProgramDelayState::hold(HoldReason::waitingForFrames);
const auto safetyHold = ProgramDelayState::hold(HoldReason::safety);

EditDecision removal(int64_t start, int64_t end) {
    EditDecision d;
    d.sourceStart = start;
    d.sourceEnd = end;
    d.action = EditAction::remove();
    return d;
}

// Holds the decode of one frame until opened (set as the fixture's `beforeDecode`).
class DecodeGate {
public:
    explicit DecodeGate(int64_t frame) : frame_(frame) {}
    void beforeDecode(int64_t frame) {
        std::unique_lock lock(lock_);
        if (frame == frame_) opened_.wait(lock, [&] { return open_; });
    }
    void open() {
        {
            std::lock_guard lock(lock_);
            open_ = true;
        }
        opened_.notify_all();
    }

private:
    const int64_t frame_;
    std::mutex lock_;
    std::condition_variable opened_;
    bool open_ = false;
};

size_t countOf(const test::LogCapture& log, const std::string& message) {
    auto messages = log.messages();
    return size_t(std::count(messages.begin(), messages.end(), message));
}

}  // namespace

TEST(ProgramDelayEngine, StartsOnAirWhenEnoughIsRecorded) {
    test::LogCapture log;
    DelayFixture f;
    f.record(1000);
    f.engine->start(300, false);
    f.run();
    EXPECT_EQ(f.state(), onAirState);
    EXPECT_EQ(f.published(), 700);
    EXPECT_TRUE(log.contains("Program delay: ON AIR"));
    EXPECT_TRUE(log.contains("Program delay started at ISO frame 700, live 1000, delay 300 frames"));
    auto status = f.engine->status();
    EXPECT_EQ(status.programFrame, 700);
    EXPECT_EQ(status.liveFrame, 1000);
    EXPECT_EQ(status.delayFrames, 300);
    EXPECT_EQ(status.configuredDelayFrames, 300);

    f.tick(1);
    EXPECT_EQ(f.published(), 701);
}

TEST(ProgramDelayEngine, BuildsTheDelayThenGoesOnAirByItself) {
    test::LogCapture log;
    DelayFixture f;
    f.record(100);
    f.engine->start(300, false);
    f.run();
    EXPECT_EQ(f.state(), waiting);
    EXPECT_EQ(f.published(), 0);  // the oldest readable frame, while it waits
    EXPECT_TRUE(log.contains("Program delay armed: waiting for 300 frames of buffer (live 100)"));

    f.record(299);
    f.tick(5);
    EXPECT_EQ(f.state(), waiting);
    EXPECT_EQ(f.published(), 0);
    f.record(300);
    f.tick();
    EXPECT_EQ(f.state(), onAirState);
    EXPECT_EQ(f.engine->status().delayFrames, 300);
    f.tick(1);
    EXPECT_EQ(f.published(), 1);
}

TEST(ProgramDelayEngine, WaitsForGoAndTellsReadyOnce) {
    test::LogCapture log;
    DelayFixture f;
    f.record(1000);
    f.engine->start(300, true);
    for (int i = 0; i < 10; ++i) f.tick(0.5);
    EXPECT_EQ(f.state(), waiting);
    EXPECT_TRUE(f.engine->status().readyForGo);
    EXPECT_TRUE(f.engine->status().awaitingGo);
    EXPECT_TRUE(log.contains("Program delay armed: waiting for 300 frames of buffer (live 1000), then Go To Program"));
    const std::string ready = "Program delay ready: 300 frames recorded; waiting for Go To Program";
    EXPECT_EQ(countOf(log, ready), 1u);

    // A new target while armed: only the target changes, and ready is told again once reached.
    f.engine->setConfiguredDelay(1200, true);
    f.tick();
    EXPECT_EQ(f.state(), waiting);
    EXPECT_FALSE(f.engine->status().readyForGo);
    EXPECT_EQ(f.onQueue([&] { return f.engine->pendingDelayIncrease(); }), 1200);
    f.record(1200);
    f.tick(0.5);
    f.tick(0.5);
    EXPECT_EQ(countOf(log, "Program delay ready: 1200 frames recorded; waiting for Go To Program"), 1u);

    f.engine->goToProgram();
    f.run();
    EXPECT_EQ(f.state(), onAirState);
    EXPECT_EQ(f.published(), 0);
    EXPECT_TRUE(log.contains("Go To Program at ISO frame 0, live 1200, delay 1200 frames"));
    auto status = f.engine->status();
    EXPECT_FALSE(status.awaitingGo);
    EXPECT_FALSE(status.readyForGo);
}

TEST(ProgramDelayEngine, GoStartsAtLiveMinusTheDelayOrWhereItStands) {
    struct Case {
        int64_t live;
        int64_t expectedStart;
        const char* line;
    };
    for (const Case& c : {Case{1000, 700, "Go To Program at ISO frame 700, live 1000, delay 300 frames"},
                          Case{200, 0, "Go To Program at ISO frame 0, live 200, delay 200 frames"}}) {
        SCOPED_TRACE(c.live);
        test::LogCapture log;
        DelayFixture f;
        f.record(c.live);
        f.engine->start(300, true);
        f.engine->goToProgram();
        f.run();
        EXPECT_EQ(f.state(), onAirState);
        EXPECT_EQ(f.published(), c.expectedStart);
        EXPECT_TRUE(log.contains(c.line));
    }
}

TEST(ProgramDelayEngine, JumpsOverRemovedFrames) {
    test::LogCapture log;
    DelayFixture f;
    f.timeline->apply(removal(100, 300));
    f.record(1000);
    f.engine->start(910, false);
    f.run();
    EXPECT_EQ(f.published(), 90);
    f.tick(60);
    EXPECT_EQ(f.published(), 300);
    EXPECT_EQ(f.engine->status().lastJumpFrames, 150);
    EXPECT_TRUE(log.contains("Program jumped over removed frames 150\u2013299"));
    EXPECT_EQ(std::count(f.shown.begin(), f.shown.end(), 150), 0);
    f.tick(1);
    EXPECT_EQ(f.published(), 301);
}

TEST(ProgramDelayEngine, SkipsExpiredFootageOnlyWhenSomethingIsReadable) {
    test::LogCapture log;
    DelayFixture f;
    f.record(1000);
    f.engine->start(950, false);
    f.run();
    EXPECT_EQ(f.published(), 50);

    // Nothing readable: no expiry check, Program waits where it is.
    f.source->setRange(std::nullopt);
    f.tick();
    EXPECT_TRUE(f.events.empty());
    EXPECT_EQ(f.state(), onAirState);
    EXPECT_EQ(f.clockFrame(), 50);

    f.record(1000, 80);
    f.tick();
    ASSERT_EQ(f.events.size(), 1u);
    EXPECT_EQ(f.events[0], ProgramDelayEngine::Event::skippedExpired(30));
    EXPECT_TRUE(log.contains("Program's footage had expired: frames 50\u201379 skipped"));
    EXPECT_EQ(f.clockFrame(), 80);
    EXPECT_EQ(f.published(), 80);
}

TEST(ProgramDelayEngine, SafetyHoldParksWithoutGoingBackAndPlaysOnWithMargin) {
    DelayFixture f(FrameRate(1, 30), 15);  // minimum 450 frames
    f.record(1009);
    f.engine->start(450, false);
    f.run();
    ASSERT_EQ(f.published(), 559);
    const auto sequence = f.output->sequence();

    f.live = 1000;  // K = 550 while 560 falls due
    f.tick(1);
    EXPECT_EQ(f.state(), safetyHold);
    EXPECT_EQ(f.clockFrame(), 559);
    EXPECT_EQ(f.output->sequence(), sequence);
    EXPECT_EQ(f.engine->status().safety, SafetyLevel::critical);

    f.live = 1023;  // a margin of 14 frames: not yet
    f.tick(3);
    EXPECT_EQ(f.state(), safetyHold);
    EXPECT_EQ(f.clockFrame(), 559);
    f.live = 1024;
    f.tick();
    EXPECT_EQ(f.state(), onAirState);
    EXPECT_EQ(f.output->sequence(), sequence);
    f.tick(1);
    EXPECT_EQ(f.published(), 560);
}

TEST(ProgramDelayEngine, SafetyHoldWithNothingShownShowsTheSafeLimit) {
    DelayFixture f(FrameRate(1, 30), 15);
    f.record(1000);
    f.engine->start(441, false);
    f.run();
    EXPECT_EQ(f.state(), safetyHold);
    EXPECT_EQ(f.published(), 550);
    EXPECT_EQ(f.clockFrame(), 550);
}

TEST(ProgramDelayEngine, UnreadableFramesAreCountedAndLeaveTheLastPicture) {
    DelayFixture f;
    f.record(1000);
    f.source->setMissing(701);
    f.failDecode.insert(702);
    f.engine->start(300, false);
    f.run();
    const auto sequence = f.output->sequence();
    f.tick(1);
    f.tick(1);
    EXPECT_EQ(f.engine->status().missingFrames, 2);
    EXPECT_EQ(f.output->sequence(), sequence);
    EXPECT_EQ(f.published(), 700);
    EXPECT_EQ(f.shownFrame(), 700);
    f.tick(1);
    EXPECT_EQ(f.published(), 703);
}

TEST(ProgramDelayEngine, PublishedPictureCarriesFrameAndFormat) {
    DelayFixture f;
    f.record(1000);
    f.engine->start(300, false);
    f.run();
    auto picture = f.output->frame();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->frameIndex, 700);
    EXPECT_EQ(tagOf(picture->pixelBuffer), 700);
    EXPECT_TRUE(picture->hasValidSignal);
    EXPECT_FALSE(picture->presentedAt);
    EXPECT_EQ(picture->format.frameRate, FrameRate(1, 25));
    EXPECT_EQ(picture->format.width, 64);
    EXPECT_EQ(picture->hostTime, HostTime::toMediaTime(f.clock.now()));
}

TEST(ProgramDelayEngine, DecodeCacheKeepsTheEightNewestDecodesFirstInFirstOut) {
    DelayFixture f;
    f.record(1000);
    f.engine->start(1000, false);  // from frame 0
    for (int i = 1; i < 6; ++i) f.tick(1);
    EXPECT_EQ(f.decodes, 8);  // frames 0-5 shown, 6 and 7 decoded ahead

    // Showing frame 0 again is a hit and does not make it younger.
    f.engine->stop();
    f.engine->start(1000, false);
    f.run();
    EXPECT_EQ(f.published(), 0);
    EXPECT_EQ(tagOf(f.output->frame()->pixelBuffer), 0);
    EXPECT_EQ(f.decodes, 8);

    for (int i = 0; i < 6; ++i) f.tick(1);
    EXPECT_EQ(f.published(), 6);
    EXPECT_EQ(f.decodes, 9);  // 8, decoded ahead of 6, took the oldest place
    EXPECT_FALSE(f.onQueue([&] { return f.engine->isCached(0); }));
    EXPECT_TRUE(f.onQueue([&] { return f.engine->isCached(1); }));
}

// On air the next two frames are decoded ahead as soon as one is out, so a frame's own tick
// only publishes it: the picture goes out at the tick's time, whatever its decode costs.
TEST(ProgramDelayEngine, OnAirTheNextFramesAreDecodedRightAfterTheOneShown) {
    for (const FrameRate rate : {FrameRate(1001, 60000), FrameRate(1001, 30000)}) {
        SCOPED_TRACE(rate.timescale);
        DelayFixture f(rate);
        f.startOnAirAt2400();
        EXPECT_TRUE(f.onQueue([&] { return f.engine->isCached(2401) && f.engine->isCached(2402); }));
        f.decodeCost = int64_t(0.4 * 1e9 / rate.fps());  // each decode takes 0.4 of a frame
        const int decoded = f.decodes;
        f.tick(0.5);  // between two frames: nothing left to decode
        EXPECT_EQ(f.published(), 2400);
        EXPECT_EQ(f.decodes, decoded);

        f.clock.advance(int64_t(std::ceil(0.5 * 1e9 / rate.fps())));
        const MediaTime tickTime = HostTime::toMediaTime(f.clock.now());
        f.engine->queue().sync([&] {
            f.engine->tick();
            f.engine->finishDecoding();
        });
        EXPECT_EQ(f.published(), 2401);
        EXPECT_EQ(f.output->frame()->hostTime, tickTime) << "published without a decode before it";
        EXPECT_EQ(f.decodes, decoded + 1);
        EXPECT_TRUE(f.onQueue([&] { return f.engine->isCached(2403); }));
        EXPECT_EQ(f.engine->status().lateFrames, 0);
    }
}

// The frames ahead decode on the delay's own decode thread: a decode slower than a frame, which
// a loaded machine makes of any, holds neither the tick that shows a frame nor the one between.
TEST(ProgramDelayEngine, ASlowDecodeAheadHoldsNoTick) {
    for (const FrameRate rate : {FrameRate(1001, 60000), FrameRate(1001, 30000)}) {
        SCOPED_TRACE(rate.timescale);
        DelayFixture f(rate);
        f.startOnAirAt2400();

        // The decode of 2403, started ahead by the tick that shows 2401, lasts until let go.
        DecodeGate gate(2403);
        f.beforeDecode = [&](int64_t frame) { gate.beforeDecode(frame); };
        auto tickWithin = [&](double frames) {
            f.clock.advance(int64_t(std::ceil(frames * 1e9 / rate.fps())));
            auto ticked = std::make_shared<std::promise<void>>();
            f.engine->queue().async([&f, ticked] {
                f.engine->tick();
                ticked->set_value();
            });
            return ticked->get_future().wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        };
        EXPECT_TRUE(tickWithin(1));
        EXPECT_EQ(f.published(), 2401);
        EXPECT_TRUE(tickWithin(0.5)) << "the tick between waited for the decode of 2403";
        EXPECT_TRUE(tickWithin(0.5)) << "the tick that shows 2402 waited for the decode of 2403";
        EXPECT_EQ(f.published(), 2402);
        EXPECT_TRUE(tickWithin(0.5)) << "the tick between waited for the decode of 2403";
        gate.open();
        f.tick(0.5);
        EXPECT_EQ(f.published(), 2403);
        EXPECT_EQ(f.engine->status().lateFrames, 0);
        EXPECT_EQ(f.engine->status().missingFrames, 0);
        f.beforeDecode = nullptr;
    }
}

// Going on air (Go To Program, a start, a resume) decodes the first frame and the one after it
// before the delay's clock starts: the first goes out as the clock starts, the second is ready
// for its own tick, however long a decode takes.
TEST(ProgramDelayEngine, GoingOnAirDecodesItsFirstTwoFramesBeforeTheClockStarts) {
    for (const FrameRate rate : {FrameRate(1001, 60000), FrameRate(1001, 30000)}) {
        for (bool go : {true, false}) {
            SCOPED_TRACE(fmt::format("{} {}", rate.timescale, go ? "Go To Program" : "start"));
            DelayFixture f(rate);
            f.record(3000);
            f.engine->start(600, go);
            f.run();
            const int64_t period = int64_t(std::ceil(1e9 / rate.fps()));
            f.decodeCost = int64_t(0.8 * 1e9 / rate.fps());  // each decode takes 0.8 of a frame
            if (go) f.engine->goToProgram();
            f.run();
            ASSERT_EQ(f.published(), 2400);
            const MediaTime started = f.onQueue([&] { return f.engine->clock().anchorHost; });
            EXPECT_EQ(f.output->frame()->hostTime, started) << "the first frame out as the clock starts";
            EXPECT_TRUE(f.onQueue([&] { return f.engine->isCached(2401); }));
            // The next tick comes a frame after the start, whatever the decode ahead took meanwhile.
            f.clock.set(started.value + period);
            f.tick();
            EXPECT_EQ(f.published(), 2401);
            EXPECT_EQ(f.engine->status().lateFrames, 0);
        }
    }
}

TEST(ProgramDelayEngine, CountsFramesShownLate) {
    DelayFixture f;
    f.record(1000);
    f.engine->start(300, false);
    f.run();
    EXPECT_EQ(f.engine->status().lateFrames, 0);
    f.decodeCost = 100'000'000;  // 2.5 frames
    f.tick(1);  // frame 701, decoded right after 700: on time
    EXPECT_EQ(f.engine->status().lateFrames, 0);
    // The decodes ahead of 702 and 703 ran past their times: the tick hands them on, late, before
    // 704, which it decodes itself, later still.
    f.tick(1);
    EXPECT_EQ(f.shown, (std::vector<int64_t>{700, 701, 702, 703, 704}));
    EXPECT_EQ(f.engine->status().lateFrames, 3);
}

TEST(ProgramDelayEngine, ALateTickHandsOnTheFramesItPassedBeforeTheDueOne) {
    // A tick the loaded machine held back a frame or two finds the clock past the frames after
    // the one on show; they go out, in order, before the due one, with their sound (it follows
    // the frames shown). Passed by a longer stall, a faster rate or an edit, they stay out.
    struct Case {
        const char* name;
        double late;  // frames the tick after 701 comes after its time
        double rate = 1;
        std::optional<EditDecision> edit;
        std::vector<int64_t> shown;  // after 701
    } cases[] = {
        {"a frame late", 1.2, 1, std::nullopt, {702, 703}},
        {"two frames late", 2.2, 1, std::nullopt, {702, 703, 704}},
        {"slower than recorded", 1.2, 0.9, std::nullopt, {702, 703}},
        {"three frames late: a stall", 3.2, 1, std::nullopt, {705}},
        {"faster than recorded", 1.2, 1.5, std::nullopt, {705}},
        {"the passed frame removed", 2.2, 1, removal(702, 704), {704}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DelayFixture f;
        if (c.edit) f.timeline->apply(*c.edit);
        f.record(1000);
        f.engine->start(300, false);
        f.run();
        ASSERT_EQ(f.published(), 700);
        if (c.rate != 1) f.engine->setPlaybackRate(c.rate);
        f.tick(1);
        ASSERT_EQ(f.shown.back(), 701);
        f.shown.clear();
        f.tick(1 + c.late);
        EXPECT_EQ(f.shown, c.shown);
        EXPECT_EQ(f.published(), c.shown.back());
        f.shown.clear();
        f.tick(1);
        EXPECT_EQ(f.shown.size(), 1u) << "the tick after it shows its own frame only";
    }
}

TEST(ProgramDelayEngine, ALateTickWaitsForTheFramesItPassedThatAreStillDecodingAhead) {
    // The tick that shows 701 starts the decodes of 702 and 703; the next tick comes two frames
    // late while 702's decode still runs. The due frame 704 is decoded after both anyway, so the
    // tick waits for them and hands them on first.
    DelayFixture f;
    f.record(1000);
    f.engine->start(300, false);
    f.run();
    ASSERT_EQ(f.published(), 700);
    DecodeGate gate(702);
    f.beforeDecode = [&](int64_t frame) { gate.beforeDecode(frame); };
    const auto tickAfter = [&](double frames) {
        f.clock.advance(int64_t(std::ceil(frames * 1e9 / f.rate.fps())));
        f.engine->queue().sync([&] { f.engine->tick(); });
    };
    tickAfter(1);
    ASSERT_EQ(f.shown.back(), 701);
    f.shown.clear();
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gate.open();
    });
    tickAfter(3.2);
    opener.join();
    EXPECT_EQ(f.shown, (std::vector<int64_t>{702, 703, 704}));
    EXPECT_EQ(f.engine->status().missingFrames, 0);
    f.run();
    f.beforeDecode = nullptr;
}

TEST(ProgramDelayEngine, OperationsThatDoNotApplyAreIgnored) {
    test::LogCapture log;
    DelayFixture f;
    f.record(1000);
    f.engine->hold(HoldReason::operatorPause);
    bool held = false;
    f.engine->holdForMedia(std::nullopt, [&] { held = true; });
    f.run();
    EXPECT_EQ(f.state(), ProgramDelayState::off());
    EXPECT_FALSE(held);

    f.engine->start(300, false);
    f.engine->resume();
    for (double r : {0.0, -1.0, 1.0}) f.engine->setPlaybackRate(r);
    f.run();
    EXPECT_EQ(f.states, std::vector<ProgramDelayState>{onAirState});
    EXPECT_EQ(f.onQueue([&] { return f.engine->playRate(); }), 1.0);

    f.engine->hold(HoldReason::operatorPause);
    f.engine->hold(HoldReason::operatorPause);
    f.run();
    EXPECT_EQ(f.states, (std::vector<ProgramDelayState>{onAirState, ProgramDelayState::hold(HoldReason::operatorPause)}));
    EXPECT_EQ(countOf(log, "Program delay: HOLD"), 1u);
    f.engine->holdForMedia(std::nullopt, [&] { held = true; });
    f.run();
    EXPECT_FALSE(held);

    f.engine->setPlaybackRate(1.5);
    f.run();
    EXPECT_EQ(f.engine->status().playRate, 1.5);
}

TEST(ProgramDelayEngine, HoldsBehindMediaAtWhatAiredAndResumesAfterIt) {
    test::LogCapture log;
    DelayFixture f;
    f.timeline->apply(removal(706, 720));
    f.record(1000);
    f.engine->start(300, false);
    f.run();
    f.engine->holdForMedia(std::nullopt, {});
    f.engine->resumeAfterMedia();
    f.run();
    EXPECT_EQ(f.published(), 701);
    f.tick(1);
    f.tick(1);
    f.tick(1);
    EXPECT_EQ(f.published(), 704);

    bool held = false;
    f.engine->holdForMedia(702, [&] { held = true; });
    f.run();
    EXPECT_TRUE(held);
    EXPECT_EQ(f.state(), ProgramDelayState::hold(HoldReason::mediaOnProgram));
    EXPECT_TRUE(log.contains("Program delay waits for Media at ISO frame 702 (it had reached 704)"));
    EXPECT_EQ(f.shownFrame(), 702);
    EXPECT_EQ(f.clockFrame(), 702);
    EXPECT_EQ(f.published(), 704);  // no new picture
    f.tick(10);
    EXPECT_EQ(f.clockFrame(), 702);

    f.engine->resumeAfterMedia();
    f.run();
    EXPECT_EQ(f.state(), onAirState);
    EXPECT_EQ(f.published(), 703);
    f.tick(1);
    f.tick(1);
    f.tick(1);
    EXPECT_EQ(f.published(), 720);  // past the removed frames
}

TEST(ProgramDelayEngine, LongerDelayWithHoldToReachStandsStillUntilRecorded) {
    DelayFixture f;
    f.record(1000);
    f.engine->start(300, false);
    f.run();
    f.engine->setConfiguredDelay(600, true);
    f.run();
    EXPECT_EQ(f.state(), waiting);
    EXPECT_EQ(f.engine->status().configuredDelayFrames, 600);
    for (int64_t live = 1100; live < 1300; live += 100) {
        f.live = live;
        f.tick(4);
        EXPECT_EQ(f.state(), waiting);
        EXPECT_EQ(f.published(), 700);
    }
    f.live = 1300;
    f.tick(4);
    EXPECT_EQ(f.state(), onAirState);
    EXPECT_EQ(f.engine->status().delayFrames, 600);

    // Already long enough: nothing changes.
    f.engine->setConfiguredDelay(500, true);
    f.run();
    EXPECT_EQ(f.state(), onAirState);
}

TEST(ProgramDelayEngine, StatusFollowsTheEditListAndSafety) {
    DelayFixture f(FrameRate(1, 25), 10);  // minimum 250, warning below 375
    f.timeline->apply(removal(800, 850));
    f.record(1000);
    f.engine->start(400, false);
    f.run();
    auto status = f.engine->status();
    EXPECT_EQ(status.delayFrames, 400);
    EXPECT_EQ(status.effectiveDelayFrames, 350);
    EXPECT_EQ(status.safety, SafetyLevel::warning);
    EXPECT_EQ(status.removedFrames, 50);
    EXPECT_EQ(status.editCount, 1);
    EXPECT_TRUE(status.canUndo);
    EXPECT_EQ(status.minimumSafetyFrames, 250);

    // While an increase is pending the distance recorded counts.
    f.engine->setConfiguredDelay(500, true);
    f.tick();
    EXPECT_EQ(f.engine->status().safety, SafetyLevel::safe);

    f.engine->stop();
    f.run();
    status = f.engine->status();
    EXPECT_EQ(status.state, ProgramDelayState::off());
    EXPECT_FALSE(status.programFrame);
    EXPECT_EQ(status.delayFrames, 0);
    EXPECT_EQ(status.safety, SafetyLevel::off);
    EXPECT_FALSE(f.onQueue([&] { return f.engine->hasTimer(); }));
}

TEST(ProgramDelayEngine, TimerStopsWithStopAndWithTheEngine) {
    // The real timer, at 25 fps: a tick every 20 ms. Nothing is readable, so nothing decodes.
    auto ticks = std::make_shared<std::atomic<int>>(0);
    auto source = std::make_shared<FakeRecording>();
    FrameRate rate(1, 25);
    CaptureFormat format;
    format.frameRate = rate;
    SafetyBuffer safety;
    safety.minimumSeconds = 1;
    safety.frameRate = rate;
    auto make = [&] {
        auto engine = ProgramDelayEngine::create(std::make_shared<FrameLocator>(source),
                                                 std::make_shared<ProgramTimeline>(rate),
                                                 std::make_shared<VideoFrameStore>(), format, safety);
        engine->setLiveFrameProvider([ticks]() -> std::optional<int64_t> {
            ++*ticks;
            return 1000;
        });
        engine->start(300, false);
        return engine;
    };

    auto engine = make();
    EXPECT_TRUE(test::waitFor([&] { return *ticks >= 4; }));
    engine->stop();
    engine->queue().drain();
    int afterStop = *ticks;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(*ticks, afterStop);

    engine = make();
    EXPECT_TRUE(test::waitFor([&] { return *ticks >= afterStop + 4; }));
    engine.reset();
    int afterRelease = *ticks;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(*ticks, afterRelease);
}

// MARK: listeners and lifetime

namespace {

// Every listener of the engine, on air 300 frames behind live at 1000. A picture comes with
// each frame period; an event when the buffer drops 50 more frames under Program; a state
// change with a hold and a resume.
struct DelayListeners {
    DelayFixture f;
    int64_t oldest = 700;

    DelayListeners() {
        f.record(1000);
        f.engine->start(300, false);
        f.run();
    }
    std::vector<test::ListenerSource> sources() {
        auto nextFrame = [this] { f.tick(1); };
        auto settle = [this] { f.run(); };
        return {
            {"output", [this](auto call) { return f.engine->connectOutput([call](const DisplayFrame&) { call(); }); },
             nextFrame, settle},
            {"frame shown", [this](auto call) { return f.engine->connectFrameShown([call](int64_t) { call(); }); },
             nextFrame, settle},
            {"event",
             [this](auto call) {
                 return f.engine->connectEvent([call](const ProgramDelayEngine::Event&) { call(); });
             },
             [this] {
                 f.record(1000, oldest += 50);
                 f.tick(0.5);
             },
             settle},
            {"state change",
             [this](auto call) { return f.engine->connectStateChange([call](const ProgramDelayState&) { call(); }); },
             [this] {
                 f.engine->hold(HoldReason::operatorPause);
                 f.engine->resume();
             },
             settle},
        };
    }
};

}  // namespace

TEST(ProgramDelayEngine, AListenerDisconnectingItselfHearsNothingMore) {
    DelayListeners listeners;
    for (const auto& source : listeners.sources()) test::expectSelfDisconnectEndsCalls(source);
}

TEST(ProgramDelayEngine, DisconnectingFromAnotherThreadWaitsForTheRunningCall) {
    DelayListeners listeners;
    for (const auto& source : listeners.sources()) test::expectDisconnectWaitsForTheRunningCall(source);
}

TEST(ProgramDelayEngine, ShutdownRunsWhatWasQueuedThenRefusesWorkAndEndsConnections) {
    DelayFixture f;
    f.record(1000);
    auto output = f.engine->connectOutput([](const DisplayFrame&) {});
    f.engine->start(300, false);
    f.engine->shutdown();
    EXPECT_EQ(f.states, std::vector<ProgramDelayState>{onAirState});  // queued before: ran
    EXPECT_EQ(f.shown, std::vector<int64_t>{700});
    EXPECT_FALSE(output.connected());
    EXPECT_FALSE(f.onQueue([&] { return f.engine->hasTimer(); }));
    f.engine->hold(HoldReason::operatorPause);
    f.engine->stop();
    f.engine->shutdown();
    f.tick(5);
    EXPECT_EQ(f.state(), onAirState);
    EXPECT_EQ(f.states, std::vector<ProgramDelayState>{onAirState});
    EXPECT_EQ(f.published(), 700);  // a stray tick shows nothing either
}
