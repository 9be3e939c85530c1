#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

#include <fmt/format.h>

#include "replay/ReplayEngine.h"
#include "replay/support/ReplayFixtures.h"
#include "support/ConnectionContract.h"
#include "support/TestSupport.h"

extern "C" {
#include <libavutil/error.h>
}

using namespace velmorant;
using Event = ReplayEngine::Event;

namespace {

constexpr int64_t framePeriod = 40'000'000;  // 25 fps
constexpr int64_t halfPeriod = framePeriod / 2;

// An engine at 25 fps over a RAM ring, ticked by hand on a clock that moves only when told.
// Decoding always succeeds (and counts) unless the sample's first byte is 0.
struct EngineFixture {
    TestHostClock clock;
    std::shared_ptr<test::FakeFrameSource> source = std::make_shared<test::FakeFrameSource>();
    std::shared_ptr<FrameLocator> locator = std::make_shared<FrameLocator>(source);
    std::shared_ptr<VideoFrameStore> output = std::make_shared<VideoFrameStore>();
    std::shared_ptr<std::atomic<int>> decodes = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int64_t>> decodeCost = std::make_shared<std::atomic<int64_t>>(0);
    std::shared_ptr<const CodecDescription> description = test::ProResFrames(FrameRate(1, 25)).format();
    std::shared_ptr<ReplayEngine> engine;
    std::vector<Event> events;
    std::vector<int64_t> shown;
    ConnectionBag connections;

    EngineFixture() {
        ReplayEngine::Options options;
        options.clock = &clock;
        options.runsTimer = false;
        options.decoderSessions = [this](const CodecDescription&, PixelFormat, int& status) {
            struct Session final : FrameDecoder::Session {
                EngineFixture* f;
                Answer decode(std::span<const EncodedSample> run) override {
                    ++*f->decodes;
                    f->clock.advance(f->decodeCost->load());
                    if (run.back().data->front() == 0) return Answer{0, AVERROR_INVALIDDATA, nullptr};
                    return Answer{0, 0, PixelBuffer::create(PixelFormat::uyvy422, 2, 2)};
                }
            };
            status = 0;
            auto s = std::make_unique<Session>();
            s->f = this;
            return s;
        };
        engine = ReplayEngine::create(locator, output, test::fixtureFormat(), options);
        connections.add(engine->connectEvent([this](const Event& e) { events.push_back(e); }));
        connections.add(engine->connectFrameShown([this](int64_t frame, double) { shown.push_back(frame); }));
    }
    ~EngineFixture() { engine.reset(); }

    void record(int64_t first, int64_t last) {
        for (int64_t n = first; n <= last; ++n) {
            EncodedSample s;
            s.data = std::make_shared<const std::vector<uint8_t>>(1, uint8_t(1));
            s.pts = MediaTime::make(n, 25);
            s.duration = MediaTime::make(1, 25);
            s.description = description;
            source->putInRing(n, s);
        }
    }
    // Waits for the queued operations, then runs `ticks` ticks `advance` apart.
    void run(int ticks = 0, int64_t advance = halfPeriod) {
        engine->queue().drain();
        for (int i = 0; i < ticks; ++i) {
            clock.advance(advance);
            engine->queue().sync([&] { engine->tick(); });
        }
    }
    template <class F>
    auto onQueue(F&& f) {
        engine->queue().drain();
        return *engine->queue().syncResult(std::forward<F>(f));
    }
    int count(Event::Kind kind) const {
        return int(std::count_if(events.begin(), events.end(), [&](const Event& e) { return e.kind == kind; }));
    }
};

}  // namespace

TEST(ReplayEngine, PausedSeekPastTheNewestFrameShowsTheNewestSilently) {
    EngineFixture f;
    f.record(0, 200);
    f.engine->enter(50, true);
    f.engine->seek(500);
    f.run();
    EXPECT_EQ(f.shown, (std::vector<int64_t>{50, 200}));
    EXPECT_TRUE(f.events.empty());
    auto status = f.engine->status();
    EXPECT_EQ(status.currentFrame, 200);
    EXPECT_EQ(status.availableRange, (FrameRange{0, 200}));
    EXPECT_FALSE(status.isPlaying);
    auto picture = f.output->frame();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->frameIndex, 200);
    EXPECT_EQ(picture->format, test::fixtureFormat());
    EXPECT_TRUE(picture->hasValidSignal);
    EXPECT_FALSE(picture->presentedAt);
}

TEST(ReplayEngine, PlayingIntoEitherEndPausesAndTellsOnce) {
    EngineFixture f;
    f.record(0, 200);
    f.engine->enter(195, false);
    f.run(20, framePeriod);
    EXPECT_EQ(f.shown.back(), 200);
    EXPECT_EQ(f.count(Event::Kind::reachedLive), 1);
    auto status = f.engine->status();
    EXPECT_FALSE(status.isPlaying);
    EXPECT_EQ(status.clockRate, 0);
    EXPECT_EQ(status.targetFrame, 200);

    f.engine->seek(3);
    f.engine->setSpeed(-1);
    f.engine->play();
    f.run(20, framePeriod);
    EXPECT_EQ(f.shown.back(), 0);
    EXPECT_EQ(f.count(Event::Kind::reachedOldest), 1);
    EXPECT_EQ(f.engine->status().clockRate, 0);
    EXPECT_EQ(f.count(Event::Kind::reachedLive), 1);
}

TEST(ReplayEngine, PlayRangeOnceStopsAtItsEnd) {
    test::LogCapture log;
    EngineFixture f;
    f.record(0, 300);
    f.engine->enter(50, true);
    f.engine->setSpeed(2);
    f.engine->play(100, 200, false);
    f.run(120);  // one frame per half period: two per frame period
    std::vector<int64_t> expected{50};
    for (int64_t n = 100; n <= 200; ++n) expected.push_back(n);
    EXPECT_EQ(f.shown, expected);
    EXPECT_EQ(f.onQueue([&] { return f.engine->playRange(); }), std::nullopt);
    EXPECT_EQ(f.engine->status().clockRate, 0);
    EXPECT_EQ(f.engine->status().speed, 2);
    EXPECT_TRUE(log.contains("Vazaro plays frames 100\u2013200"));
    EXPECT_TRUE(f.events.empty());
}

TEST(ReplayEngine, LoopingPlayRangeReturnsToItsStartAtTheSameSpeed) {
    test::LogCapture log;
    EngineFixture f;
    f.record(0, 300);
    f.engine->enter(50, true);
    f.engine->setSpeed(-2);
    f.engine->play(100, 200, true);  // a play range always plays forward: -2 becomes 1
    f.run(2 * 101 + 4);
    EXPECT_TRUE(log.contains("Vazaro loops frames 100\u2013200"));
    EXPECT_EQ(f.engine->status().speed, 1.0);
    EXPECT_EQ(f.engine->status().clockRate, 1.0);
    auto at200 = std::find(f.shown.begin(), f.shown.end(), 200);
    ASSERT_NE(at200, f.shown.end());
    ASSERT_NE(at200 + 1, f.shown.end());
    EXPECT_EQ(*(at200 + 1), 100);
    EXPECT_EQ(f.shown.back(), 102);
    EXPECT_TRUE(f.onQueue([&] { return f.engine->playRange(); }).has_value());
}

TEST(ReplayEngine, PlayRangesThatCannotPlayChangeNothing) {
    test::LogCapture log;
    EngineFixture f;
    f.record(0, 200);
    f.engine->enter(50, true);
    f.engine->play(120, 120, false);
    f.engine->play(150, 100, false);
    f.engine->play(300, 400, true);  // both ends clamp to frame 200
    f.run(5);
    EXPECT_EQ(f.shown, std::vector<int64_t>{50});
    EXPECT_EQ(f.onQueue([&] { return f.engine->playRange(); }), std::nullopt);
    EXPECT_EQ(f.engine->status().clockRate, 0);
    for (const auto& m : log.messages()) EXPECT_EQ(m.find("frames"), std::string::npos) << m;
}

TEST(ReplayEngine, SpeedPlayPauseAndStep) {
    EngineFixture f;
    f.record(10, 200);
    f.engine->enter(100, true);
    f.engine->setSpeed(0);
    f.engine->play();  // speed 0 plays at 1
    f.run();
    EXPECT_TRUE(f.engine->status().isPlaying);
    EXPECT_EQ(f.onQueue([&] { return f.engine->clock().rate; }), 1.0);
    f.engine->pause();
    f.engine->setSpeed(2);  // paused: only stored
    f.run(4);
    auto status = f.engine->status();
    EXPECT_EQ(status.clockRate, 0);
    EXPECT_EQ(status.speed, 2);
    EXPECT_FALSE(status.isPlaying);
    f.engine->play();
    f.run(2, framePeriod);
    EXPECT_EQ(f.engine->status().clockRate, 2.0);
    EXPECT_EQ(f.shown.back(), 104);  // two frames per frame period

    f.engine->step(-1);
    f.run();
    EXPECT_EQ(f.shown.back(), 103);
    EXPECT_EQ(f.engine->status().clockRate, 0);
    f.engine->step(5);
    f.engine->seek(10);
    f.engine->step(-1);  // at the oldest frame: stays
    f.engine->step(-3);
    f.run(2);
    EXPECT_EQ(f.shown.back(), 10);
    EXPECT_EQ(f.engine->status().currentFrame, 10);
}

TEST(ReplayEngine, StepWithNothingRecordedStaysWhereItIs) {
    EngineFixture f;
    f.engine->enter(40, true);
    f.engine->step(5);
    f.engine->step(-2);
    f.run(1);
    EXPECT_EQ(f.onQueue([&] { return f.engine->clock().frame(HostTime::toMediaTime(f.clock.now())); }), 40);
    EXPECT_TRUE(f.shown.empty());
    EXPECT_EQ(f.engine->status().targetFrame, 40);
}

TEST(ReplayEngine, OperationsOutsideReplayAreIgnored) {
    EngineFixture f;
    f.record(0, 100);
    f.engine->play();
    f.engine->seek(40);
    f.engine->step(1);
    f.engine->play(10, 20, true);
    f.run(3);
    EXPECT_TRUE(f.shown.empty());
    EXPECT_EQ(f.engine->status(), ReplayEngineStatus{});
    EXPECT_FALSE(f.onQueue([&] { return f.engine->hasTimer(); }));
}

TEST(ReplayEngine, ReviewSkipsCrossRemovedRangesInOneTick) {
    for (bool forward : {true, false}) {
        EngineFixture f;
        f.record(0, 100);
        f.engine->setCommittedSkips([] { return std::vector<HalfOpenFrameRange>{{20, 30}}; });
        f.engine->setPreviewSkip(HalfOpenFrameRange{10, 20});
        f.engine->enter(forward ? 14 : 26, true);
        f.engine->setSpeed(forward ? 1 : -1);
        f.engine->play();
        f.run(1, framePeriod);
        EXPECT_EQ(f.shown, (forward ? std::vector<int64_t>{14, 30} : std::vector<int64_t>{26, 9}));
        f.run(1, framePeriod);  // the clock was anchored at the landing frame
        EXPECT_EQ(f.shown.back(), forward ? 31 : 8);
    }
}

TEST(ReplayEngine, WithoutAPreviewSkipCommittedRemovalsPlayThrough) {
    EngineFixture f;
    f.record(0, 100);
    f.engine->setCommittedSkips([] { return std::vector<HalfOpenFrameRange>{{20, 30}}; });
    f.engine->enter(19, false);
    f.run(2, framePeriod);
    EXPECT_EQ(f.shown, (std::vector<int64_t>{19, 20, 21}));
}

TEST(ReplayEngine, MissingFramesAreCountedAndToldOnTheFirstAndEverySixtieth) {
    EngineFixture f;
    f.record(0, 0);
    f.record(500, 500);  // 1…499 were never recorded
    f.engine->enter(0, false);
    f.run(61, framePeriod);  // frames 1…61 cannot be shown
    EXPECT_EQ(f.count(Event::Kind::missingFrame), 2);
    EXPECT_EQ(f.events.front(), Event::missingFrame(1));
    EXPECT_EQ(f.events.back(), Event::missingFrame(60));
    auto status = f.engine->status();
    EXPECT_EQ(status.missingFrames, 61);
    EXPECT_EQ(status.shows, 1);
    EXPECT_EQ(status.currentFrame, 0);  // the last picture stays
    EXPECT_EQ(f.output->frame()->frameIndex, 0);
    f.engine->seek(500);
    f.engine->seek(3);
    f.run();
    EXPECT_EQ(f.count(Event::Kind::missingFrame), 3);  // a picture ended the run; this is a new one
}

TEST(ReplayEngine, APausedEngineOnAMissingFrameTellsItOnceAndAgainOnlyWhenMovedToAnother) {
    EngineFixture f;
    f.record(0, 0);
    f.record(500, 500);
    f.engine->enter(0, true);
    f.run();
    f.engine->seek(3);
    f.run(200);  // every tick misses frame 3 again
    EXPECT_EQ(f.events, std::vector<Event>{Event::missingFrame(3)});
    EXPECT_EQ(f.engine->status().missingFrames, 201);
    f.engine->seek(7);
    f.run(200);
    EXPECT_EQ(f.events, (std::vector<Event>{Event::missingFrame(3), Event::missingFrame(7)}));
}

TEST(ReplayEngine, DecodedCacheIsStrictlyFirstInFirstOut) {
    EngineFixture f;
    f.record(0, 100);
    f.engine->enter(0, true);
    for (int64_t n = 1; n < 12; ++n) f.engine->seek(n);
    f.engine->seek(0);  // a hit: shown again, not decoded, not refreshed
    f.run();
    EXPECT_EQ(*f.decodes, 12);
    f.engine->seek(12);  // the 13th distinct frame evicts frame 0
    f.run();
    EXPECT_FALSE(f.onQueue([&] { return f.engine->isCached(0); }));
    EXPECT_TRUE(f.onQueue([&] { return f.engine->isCached(1); }));
    f.engine->seek(1);
    f.engine->seek(0);
    f.run();
    EXPECT_EQ(*f.decodes, 14);
    EXPECT_EQ(f.engine->status().shows, 16);
}

TEST(ReplayEngine, EnterReplayStartsDelayFramesBehindLive) {
    struct Case {
        int64_t first, last;              // recorded frames; last < first: nothing recorded
        std::optional<int64_t> provided;  // the coordinator's live frame
        int64_t start, live;
        bool shows;
    } cases[] = {
        {0, 200, std::nullopt, 150, 200, true},
        {0, 200, 120, 70, 120, true},
        {0, 200, 30, 0, 30, true},                 // clamped to the oldest frame
        {0, -1, std::nullopt, 0, 0, false},        // nothing recorded: live itself (0)
        {0, -1, 500, 500, 500, false},
    };
    for (const auto& c : cases) {
        test::LogCapture log;
        EngineFixture f;
        if (c.last >= c.first) f.record(c.first, c.last);
        if (c.provided) f.engine->setLiveFrameProvider([p = c.provided] { return p; });
        f.engine->enterReplay(50, true);
        f.run();
        EXPECT_TRUE(log.contains(fmt::format("Vazaro entered at frame {} (live {}, delay 50 frames)", c.start, c.live)))
            << c.start;
        EXPECT_EQ(f.engine->status().targetFrame, c.start);
        EXPECT_EQ(f.output->sequence(), c.shows ? 1u : 0u);
        EXPECT_EQ(f.engine->status().mode, ProgramMode::replay);
    }
}

TEST(ReplayEngine, ExitToLiveStopsButKeepsCacheAndRange) {
    test::LogCapture log;
    EngineFixture f;
    f.record(0, 300);
    f.engine->enter(50, true);
    f.engine->play(100, 200, true);
    f.run(2, framePeriod);
    EXPECT_TRUE(f.onQueue([&] { return f.engine->hasTimer(); }));
    f.engine->exitToLive();
    f.run();
    EXPECT_TRUE(log.contains("exitToLive (was replay, shown 102)"));
    auto status = f.engine->status();
    EXPECT_EQ(status.mode, ProgramMode::live);
    EXPECT_FALSE(status.isPlaying);
    EXPECT_EQ(status.currentFrame, std::nullopt);
    EXPECT_EQ(status.speed, 1.0);
    EXPECT_FALSE(f.onQueue([&] { return f.engine->hasTimer(); }));
    EXPECT_TRUE(f.onQueue([&] { return f.engine->isCached(101); }));
    EXPECT_TRUE(f.onQueue([&] { return f.engine->playRange(); }).has_value());
    EXPECT_EQ(f.onQueue([&] { return f.engine->shownFrame(); }), 102);
    auto ticks = status.ticks;
    f.run(3);
    EXPECT_EQ(f.engine->status().ticks, ticks);  // live: ticks do nothing
}

TEST(ReplayEngine, DelayedLiveFollowsLiveAtAFixedDistance) {
    test::LogCapture log;
    EngineFixture f;
    f.engine->enterDelayedLive(10);
    f.run(2);
    EXPECT_EQ(f.engine->status().ticks, 0);  // no live frame yet: nothing to do
    f.record(0, 200);
    f.run(1);
    EXPECT_EQ(f.shown.back(), 190);
    f.record(201, 205);
    f.engine->setDelay(20);
    f.run(1);
    EXPECT_EQ(f.shown.back(), 185);
    auto status = f.engine->status();
    EXPECT_EQ(status.mode, ProgramMode::delayedLive);
    EXPECT_TRUE(status.isPlaying);
    EXPECT_EQ(status.speed, 1.0);
    EXPECT_TRUE(log.contains("Delayed live entered, delay 10 frames"));
}

TEST(ReplayEngine, PicturesShownFarFromTheClockCountAsLate) {
    EngineFixture f;
    f.record(0, 100);
    f.engine->enter(10, false);
    f.run(3, framePeriod);
    EXPECT_EQ(f.engine->status().lateFrames, 0);
    *f.decodeCost = 2 * framePeriod;  // decoding takes two frame periods
    f.run(2, framePeriod);
    EXPECT_EQ(f.engine->status().lateFrames, 2);
}

TEST(ReplayEngine, TheTimerTicksTwicePerFramePeriodUntilLive) {
    auto source = std::make_shared<test::FakeFrameSource>();
    test::ProResFrames frames(FrameRate(1, 25));
    for (int64_t n = 0; n < 10; ++n) source->putInRing(n, frames.frame(n));
    auto output = std::make_shared<VideoFrameStore>();
    auto engine = ReplayEngine::create(std::make_shared<FrameLocator>(source), output, test::fixtureFormat());
    engine->enter(5, true);
    EXPECT_TRUE(test::waitFor([&] { return engine->status().ticks >= 4; }));
    EXPECT_EQ(output->frame()->frameIndex, 5);
    engine->exitToLive();
    engine->queue().drain();
    auto ticks = engine->status().ticks;
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(engine->status().ticks, ticks);
}

TEST(ReplayEngine, ShowsTheRecordedPictureOfEveryFrameAtEachSpeed) {
    // Frames 0…79 in four finished segment files, 70…120 in the RAM ring; real decoding.
    test::TemporaryFolder folder;
    auto format = test::fixtureFormat();
    test::ProResFrames frames(FrameRate(1, 25));
    std::vector<RecordingSegment> segments;
    for (int i = 0; i < 4; ++i)
        segments.push_back(test::writeSegment(folder.path(), i + 1, i * 20, i * 20 + 19, frames, format,
                                              AudioFormat{48000, 2, 32}));
    auto source = std::make_shared<test::FakeFrameSource>();
    source->setIndex(test::fixtureIndex(segments, format));
    for (int64_t n = 70; n <= 120; ++n) source->putInRing(n, frames.frame(n));
    SegmentAssetCache assets;
    auto locator = std::make_shared<FrameLocator>(source, assets);
    TestHostClock clock;
    ReplayEngine::Options options;
    options.clock = &clock;
    options.runsTimer = false;
    auto engine = ReplayEngine::create(locator, std::make_shared<VideoFrameStore>(), format, options);
    std::vector<std::pair<int64_t, int>> shown;  // frame, counter read from the picture
    auto connection = engine->connectOutput([&](const DisplayFrame& d) {
        const auto& p = *d.pixelBuffer;
        shown.emplace_back(d.frameIndex, test::lumaToFrameMod25(p.data(0)[p.stride(0) * 10 + 2 * 10 + 1]));
    });
    auto play = [&](int64_t from, double speed, int periods) {
        shown.clear();
        engine->enter(from, true);
        engine->setSpeed(speed);
        engine->play();
        engine->queue().drain();
        for (int i = 0; i < 2 * periods; ++i) {
            clock.advance(halfPeriod);
            engine->queue().sync([&] { engine->tick(); });
        }
    };
    struct Case {
        int64_t from;
        double speed;
        int periods;
        int64_t last;
    } cases[] = {{10, 1, 80, 90}, {5, 2, 40, 85}, {110, -1, 60, 50}, {30, -1, 40, 0}};
    for (const auto& c : cases) {
        play(c.from, c.speed, c.periods);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().first, c.last) << c.speed;
        EXPECT_GE(shown.size(), size_t(std::llabs(c.last - c.from)));
        for (auto [frame, counter] : shown) EXPECT_EQ(counter, frame % 25) << "frame " << frame << " at " << c.speed;
        EXPECT_EQ(engine->status().missingFrames, 0);
    }
    EXPECT_LE(locator->openReaderCount(), FrameLocator::maxReaders);
    engine->exitToLive();
    engine->queue().drain();
    EXPECT_EQ(locator->openReaderCount(), 0u);
}

// MARK: listeners and lifetime

namespace {

// Every listener of the engine; each trigger fails to show frame 50 (never recorded), then
// shows a new picture.
struct ReplayListeners {
    EngineFixture f;
    int64_t next = 0;

    ReplayListeners() {
        f.record(0, 40);
        f.record(60, 100);
        f.engine->enter(0, true);
        f.run();
    }
    std::vector<test::ListenerSource> sources() {
        auto trigger = [this] {
            f.engine->seek(50);
            f.engine->seek(++next % 40);
        };
        auto settle = [this] { f.engine->queue().drain(); };
        return {
            {"output", [this](auto call) { return f.engine->connectOutput([call](const DisplayFrame&) { call(); }); },
             trigger, settle},
            {"frame shown",
             [this](auto call) { return f.engine->connectFrameShown([call](int64_t, double) { call(); }); }, trigger,
             settle},
            {"event", [this](auto call) { return f.engine->connectEvent([call](const Event&) { call(); }); }, trigger,
             settle},
        };
    }
};

}  // namespace

TEST(ReplayEngine, AListenerDisconnectingItselfHearsNothingMore) {
    ReplayListeners listeners;
    for (const auto& source : listeners.sources()) test::expectSelfDisconnectEndsCalls(source);
}

TEST(ReplayEngine, DisconnectingFromAnotherThreadWaitsForTheRunningCall) {
    ReplayListeners listeners;
    for (const auto& source : listeners.sources()) test::expectDisconnectWaitsForTheRunningCall(source);
}

TEST(ReplayEngine, ShutdownRunsWhatWasQueuedThenRefusesWorkAndEndsConnections) {
    EngineFixture f;
    f.record(0, 100);
    auto output = f.engine->connectOutput([](const DisplayFrame&) {});
    f.engine->enter(10, false);
    f.engine->seek(20);
    f.engine->shutdown();
    EXPECT_EQ(f.shown, (std::vector<int64_t>{10, 20}));  // queued before: ran
    EXPECT_FALSE(output.connected());
    EXPECT_FALSE(f.onQueue([&] { return f.engine->hasTimer(); }));
    f.engine->seek(30);
    f.engine->enter(40, false);
    f.engine->shutdown();  // again: nothing more to do
    f.run(4, framePeriod);  // stray ticks show nothing either
    EXPECT_EQ(f.output->frame()->frameIndex, 20);
    EXPECT_EQ(f.onQueue([&] { return f.engine->shownFrame(); }), 20);
}

TEST(ReplayEngine, ReleasedByItsOwnListenerItIsDestroyedOffItsQueue) {
    // The last owner lets go inside a call on the engine's queue; the engine must finish that
    // call, drain and stop elsewhere (under AddressSanitizer, anything else is a use after free).
    auto source = std::make_shared<test::FakeFrameSource>();
    test::ProResFrames frames(FrameRate(1, 25));
    for (int64_t n = 0; n < 10; ++n) source->putInRing(n, frames.frame(n));
    auto output = std::make_shared<VideoFrameStore>();
    auto engine = ReplayEngine::create(std::make_shared<FrameLocator>(source), output, test::fixtureFormat());
    std::atomic<bool> destroyedOnItsQueue{false};
    std::promise<void> handOver;
    auto handedOver = handOver.get_future().share();
    std::shared_ptr<ReplayEngine> owner;
    auto connection = engine->connectFrameShown([&](int64_t, double) {
        handedOver.wait();
        std::shared_ptr<ReplayEngine> last = std::move(owner);
        if (!last) return;
        last.reset();  // the engine's last reference
        destroyedOnItsQueue = output.use_count() == 1;
    });
    engine->enter(5, false);  // the timer keeps ticking while the engine goes
    owner = std::move(engine);
    handOver.set_value();
    EXPECT_TRUE(test::waitFor([&] { return output.use_count() == 1; }));  // the engine let go of it
    EXPECT_FALSE(destroyedOnItsQueue.load());
}

TEST(ReplayEngine, ATickReadsThePublishedIndexOnce) {
    // Delayed live with nothing in the RAM ring: the live frame, the readable range and the
    // picture (a segment whose file cannot be read) all come from the index.
    auto format = test::fixtureFormat();
    auto source = std::make_shared<test::FakeFrameSource>();
    test::TemporaryFolder folder;
    source->setIndex(test::fixtureIndex({test::segmentRecord(folder.path() / "segment_000001.mov", 1, 0, 99, format)},
                                        format));
    TestHostClock clock;
    ReplayEngine::Options options;
    options.clock = &clock;
    options.runsTimer = false;
    auto engine = ReplayEngine::create(std::make_shared<FrameLocator>(source), std::make_shared<VideoFrameStore>(),
                                       format, options);
    engine->enterDelayedLive(10);
    engine->queue().drain();
    for (int i = 0; i < 3; ++i) {
        const int before = source->indexReads();
        engine->queue().sync([&] { engine->tick(); });
        EXPECT_EQ(source->indexReads() - before, 1);
    }
    EXPECT_EQ(engine->status().targetFrame, 89);
    EXPECT_GE(engine->status().missingFrames, 3);
}
