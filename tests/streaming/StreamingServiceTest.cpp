// The encoding streaming service with a hand-driven link and a simulated video backend on a
// virtual clock: rate conversion, the keyframe gate and backlog budget, reconnect delays,
// refusals, stalls and the health figures; then the health rules alone and the warning watch.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <future>
#include <map>

#include "program/ProgramClock.h"
#include "support/TestSupport.h"
#include "support/FakeStreamLink.h"
#include "streaming/EncodedStreamingService.h"

namespace velmorant {

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of StreamState and outside the unnamed one below. The label of a failed state is just STREAM
// ERROR, so the failure text is added; without it two failed states that differ only in their
// reason would print alike when a comparison fails.
void PrintTo(const StreamState& state, std::ostream* out) {
    *out << state.label();
    if (state.kind == StreamState::Kind::failed) *out << " (" << state.failure << ")";
}

namespace {

using test::FakeLinkRecord;
using LinkKind = StreamLinkState::Kind;
using StreamKind = StreamState::Kind;
constexpr int64_t second = 1'000'000'000;

/// Codes every picture at once; keyframes where `isKey` says (the first and forced ones by default).
class InstantBackend final : public EncoderBackend {
public:
    struct Session final : EncoderSession {
        InstantBackend& backend;
        explicit Session(InstantBackend& b) : backend(b) {}
        bool isHardwareAccelerated() const override { return false; }
        // Calls the handler before it returns. Once the service's queue has run a picture, its
        // coded output has therefore been handed back too, and settle() is enough to see the
        // result.
        int32_t submit(const PixelBufferRef&, int64_t pts, bool forced, OutputHandler handler) override {
            // Waits before taking the mutex, so the test thread can still read the lists while the
            // encoder stands still. After the promise is fulfilled the shared future stays ready
            // and later pictures pass at once.
            if (backend.gate.valid()) backend.gate.wait();
            bool key;
            {
                // The decision and both appends share one lock, so the index given to isKey is the
                // place the picture then takes in pts and forced. isKey must not call
                // submittedMs() or forcedFlags(): the mutex is not recursive.
                std::lock_guard g(backend.mutex);
                key = backend.isKey(int(backend.pts.size()), forced);
                // Stamps arrive in microseconds and are kept in milliseconds: 33366 becomes
                // 33.366. The sample below carries the same stamp in seconds.
                backend.pts.push_back(double(pts) / 1000.0);
                backend.forced.push_back(forced);
            }
            EncoderOutput output;
            // The keyframe choice goes into the sample twice, as the byte after the four leading
            // ones and, inverted, as the flag after the time. The two have to agree, whichever of
            // them a reader goes by.
            output.sample = EncoderSample{{0, 0, 0, 2, key ? uint8_t(0x65) : uint8_t(0x41), 0x88}, double(pts) / 1e6, !key,
                                          {1, 100, 0, 40, 0xFF, 0xE1}};
            // Runs after the lock is released, so whatever the handler sets off may read the
            // lists.
            handler(output);
            return 0;
        }
        void invalidate() override {}
    };
    std::unique_ptr<EncoderSession> makeSession(const StreamVideoSettings&, bool, int32_t&) override {
        return std::make_unique<Session>(*this);
    }
    std::vector<double> submittedMs() const {
        std::lock_guard g(mutex);
        return pts;
    }
    std::vector<bool> forcedFlags() const {
        std::lock_guard g(mutex);
        return forced;
    }

    mutable std::mutex mutex;
    // The index counts pictures from 0 over the whole life of the backend. A test may replace the
    // rule only before pictures come or after a settled tick, because the assignment itself takes
    // no lock.
    std::function<bool(int index, bool forced)> isKey = [](int index, bool forced) { return index == 0 || forced; };
    std::vector<double> pts;
    std::vector<bool> forced;
    /// When set before the pictures come, each waits for it (an encoder that has stalled).
    std::shared_future<void> gate;
};

// The size matches the picture that ServiceRig makes. Video and audio together come to 1,128,000
// bits a second by default, the target the health test expects.
StreamPreset servicePreset(FrameRate rate = FrameRate(1001, 30000), int64_t videoBitrate = 1'000'000) {
    StreamPreset p;
    p.name = "Test";
    p.serverURL = "rtmp://127.0.0.1/live";
    p.width = 64;
    p.height = 36;
    p.frameRate = rate;
    p.videoBitrate = videoBitrate;
    p.audioBitrate = 128'000;
    p.hardwareEncoding = false;
    return p;
}

// One service with its clock, links and states under the test's control. The service's callbacks
// point into this object, so what they use is declared before the service and outlives it, while
// stateConnection comes after it and goes first.
struct ServiceRig {
    TestHostClock clock{100 * second};
    std::shared_ptr<InstantBackend> backend = std::make_shared<InstantBackend>();
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<FakeLinkRecord>> links;
    std::vector<StreamState> states;
    std::shared_ptr<EncodedStreamingService> service;
    Connection stateConnection;
    // The service does not read the clock; an idle one stands in, never started.
    std::shared_ptr<ProgramClock> idleClock = ProgramClock::create(FrameRate(1001, 60000), nullptr);
    ProgramClock* programClock = idleClock.get();
    PixelBufferRef picture = makePicture();

    explicit ServiceRig(StreamDestinationKind kind = StreamDestinationKind::customRTMP) {
        // The service takes the clock itself and the video side takes a function that reads the
        // same clock in seconds. One advance() therefore moves both, and they cannot drift apart.
        StreamingServiceDependencies d;
        d.clock = &clock;
        d.video.backend = backend;
        d.video.clock = [this] { return HostTime::toSeconds(clock.now()); };
        service = EncodedStreamingService::create(
            kind,
            [this](StreamLinkSetup setup) {
                // The record is shared between the rig and the fake link, so a test can still ask
                // whether a link was closed or destroyed after the service has let go of it. One
                // record is added for each link asked for, which makes linkCount() the number of
                // connections opened so far.
                auto record = std::make_shared<FakeLinkRecord>();
                record->setup = std::move(setup);
                std::lock_guard g(mutex);
                links.push_back(record);
                return std::make_unique<test::FakeStreamLink>(record);
            },
            d);
        stateConnection = service->connectStateChange([this](const StreamState& s) {
            // The list is guarded because states may be reported from the service's queue while
            // the test thread copies it.
            std::lock_guard g(mutex);
            states.push_back(s);
        });
    }
    // Shuts the service down while the members its callbacks use still exist; the members are
    // destroyed after this body.
    ~ServiceRig() { service->shutdown(); }

    // A plain black picture in video range: luma 16 and chroma 128. NV12 has half as many chroma
    // rows as luma rows, hence 18 for 36. Filling by stride rather than width covers any padding
    // at the row ends.
    static PixelBufferRef makePicture() {
        auto p = PixelBuffer::create(PixelFormat::nv12, 64, 36);
        std::fill_n(p->data(0), p->stride(0) * 36, uint8_t(16));
        std::fill_n(p->data(1), p->stride(1) * 18, uint8_t(128));
        return p;
    }
    /// Lets the queue run what was handed to it and what that handed on.
    void settle() {
        for (int i = 0; i < 4; ++i) service->drain();
    }
    // Without an index this gives the newest link, the one the service is using after a reconnect.
    // An empty list gives null, but an index is not checked against the size, so wait for
    // linkCount() before asking for a later link.
    std::shared_ptr<FakeLinkRecord> link(size_t index = SIZE_MAX) const {
        std::lock_guard g(mutex);
        if (links.empty()) return nullptr;
        return links[index == SIZE_MAX ? links.size() - 1 : index];
    }
    size_t linkCount() const {
        std::lock_guard g(mutex);
        return links.size();
    }
    std::vector<StreamState> stateLog() const {
        std::lock_guard g(mutex);
        return states;
    }
    // Returns after the queue has run, so the first link exists by then unless the preset was
    // refused.
    void start(StreamPreset p = servicePreset()) {
        service->start(std::move(p), "key", std::nullopt);
        settle();
    }
    // Speaks for the newest link and needs one to exist. To report on an older link, keep its
    // record and call report() on that, then settle() by hand.
    void report(const StreamLinkState& state) {
        link()->report(state);
        settle();
    }
    void goLive() { report(StreamLinkState::make(LinkKind::ready)); }
    /// Tick `number` of a Program clock at `rate`, with a picture unless told otherwise and a
    /// tick's worth of sound.
    void tick(int64_t number, FrameRate rate, bool withPicture = true, float level = 0.25f) {
        post(number, rate, withPicture, level);
        settle();
    }
    /// The same tick handed over without waiting for the queue.
    void post(int64_t number, FrameRate rate, bool withPicture = true, float level = 0.25f) {
        ProgramTick t;
        t.number = number;
        // The time is exact: tick 3 at 1001/30000 is 3003/30000 s, or 100.1 ms, with no rounding
        // that adds up over many ticks.
        t.time = MediaTime::make(number * rate.duration, rate.timescale);
        t.frameRate = rate;
        if (withPicture) {
            t.frame.emplace();
            t.frame->pixelBuffer = picture;
        }
        t.isNewFrame = withPicture;
        // Whole frames per tick, rounded: at 59.94 a tick lasts 800.8 frames and carries 801, as
        // two interleaved channels. audioSample uses the same rounded count, so one tick's sound
        // ends exactly where the next begins and consecutive ticks leave no gap.
        const auto frames = int64_t(std::llround(48'000.0 / rate.fps()));
        t.audio.assign(size_t(frames * 2), level);
        t.audioSample = number * frames;
        service->didTick(*programClock, t);
    }
    /// Advances the virtual clock and waits for what falls due on the queue.
    void advance(double seconds) {
        clock.advance(HostTime::fromSeconds(seconds));
        // Delayed work wakes on its own within a fraction of a millisecond.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        settle();
    }
    bool waitForState(const StreamState& expected) {
        return test::waitFor([&] { return service->state() == expected; }, 20000);
    }
};

// ---- rate conversion ---------------------------------------------------------------------------------

TEST(StreamingService, EncodesAtThePresetRateWhateverTheProgramRate) {
    struct Case {
        const char* name;
        FrameRate program, stream;
        int ticks;
        std::vector<int> picturesPerTick;
        std::vector<double> ptsMs;
    };
    const std::vector<Case> cases{
        {"59.94 into 29.97", FrameRate(1001, 60000), FrameRate(1001, 30000), 6, {1, 0, 1, 0, 1, 0},
         {0, 1001.0 / 30, 2002.0 / 30}},
        {"30 into 29.97 (within 1 %)", FrameRate(1, 30), FrameRate(1001, 30000), 4, {1, 1, 1, 1},
         {0, 1000.0 / 30, 2000.0 / 30, 3000.0 / 30}},
        {"25 into 50", FrameRate(1, 25), FrameRate(1, 50), 2, {2, 2}, {0, 20, 40, 60}},
        {"29.97 into 59.94", FrameRate(1001, 30000), FrameRate(1001, 60000), 2, {2, 2},
         {0, 1001.0 / 60, 2002.0 / 60, 3003.0 / 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceRig rig;
        rig.start(servicePreset(c.stream));
        std::vector<int> perTick;
        for (int n = 0; n < c.ticks; ++n) {
            // tick() waits for the queue, so the growth of the list between the two readings is
            // what this one tick produced.
            const size_t before = rig.backend->submittedMs().size();
            rig.tick(n, c.program);
            perTick.push_back(int(rig.backend->submittedMs().size() - before));
        }
        EXPECT_EQ(perTick, c.picturesPerTick);
        const auto pts = rig.backend->submittedMs();
        ASSERT_EQ(pts.size(), c.ptsMs.size());
        // The encoder takes whole microseconds.
        for (size_t i = 0; i < pts.size(); ++i) EXPECT_NEAR(pts[i], c.ptsMs[i], 0.001) << i;
    }
}

// Ticks 0 to 39 carry sound but no picture, and neither picture nor sound may go out although the
// link is live. Tick 40 brings the one picture; ticks 41 to 79 repeat it. Time is counted from
// tick 40, so the fortieth picture is stamped 39 frame lengths later, at 1301.3 ms.
TEST(StreamingService, TicksBeforeProgramsFirstPictureEncodeNothingAndTheFirstPictureStartsTheClock) {
    ServiceRig rig;
    rig.start();
    rig.goLive();
    const FrameRate rate(1001, 30000);
    for (int n = 0; n < 40; ++n) rig.tick(n, rate, false);
    EXPECT_TRUE(rig.backend->submittedMs().empty());
    EXPECT_EQ(rig.link()->with([](FakeLinkRecord& r) { return r.audio; }), 0);
    for (int n = 40; n < 80; ++n) rig.tick(n, rate, n == 40);
    const auto pts = rig.backend->submittedMs();
    ASSERT_EQ(pts.size(), 40u);
    EXPECT_EQ(pts[0], 0);  // stamped from the first tick with a picture, repeated after it
    EXPECT_NEAR(pts[39], 39 * 1001.0 / 30, 0.001);
    // 40 ticks of 1,601 frames: the sound reached the link as AAC.
    EXPECT_GT(rig.link()->with([](FakeLinkRecord& r) { return r.audio; }), 50);
}

// ---- keyframe gate and backlog budget ------------------------------------------------------------------

TEST(StreamingService, BacklogBudgetIsOneAndAHalfSecondsOfVideo) {
    EXPECT_EQ(EncodedStreamingService::backlogBudget(servicePreset(FrameRate(1, 30), 6'000'000)), 1'125'000);
    EXPECT_EQ(EncodedStreamingService::backlogBudget(servicePreset(FrameRate(1, 30), 4'500'000)), 843'750);
    EXPECT_EQ(EncodedStreamingService::backlogBudget(std::nullopt), 1'125'000);
}

// Program and preset rates are equal here, so tick n produces picture n and the numbers can be
// used for either. The budget is 1,125,000 bytes: a backlog of exactly that still sends, one byte
// more drops. After a drop, a small backlog is not enough to resume; the next picture sent also
// has to be a keyframe, since later pictures depend on the dropped ones.
TEST(StreamingService, ABacklogOverBudgetDropsPicturesUntilAKeyframeFitsAgain) {
    ServiceRig rig;
    rig.start(servicePreset(FrameRate(1001, 30000), 6'000'000));
    const FrameRate rate(1001, 30000);
    rig.tick(0, rate);  // before the link is ready: not counted as dropped
    rig.goLive();
    auto link = rig.link();
    link->with([](FakeLinkRecord& r) { r.pending = 1'125'000; });  // exactly the budget still sends
    rig.tick(1, rate);  // forced keyframe after ready
    EXPECT_EQ(link->with([](FakeLinkRecord& r) { return r.video.size(); }), 1u);
    rig.tick(2, rate);
    EXPECT_EQ(link->with([](FakeLinkRecord& r) { return r.video.size(); }), 2u);

    link->with([](FakeLinkRecord& r) { r.pending = 1'125'001; });
    rig.tick(3, rate);  // dropped, keyframe asked for
    EXPECT_EQ(link->with([](FakeLinkRecord& r) { return r.video.size(); }), 2u);
    rig.tick(4, rate);  // a keyframe, but the backlog is still over: dropped
    EXPECT_TRUE(rig.backend->forcedFlags().back());
    link->with([](FakeLinkRecord& r) { r.pending = 0; });
    rig.tick(5, rate);  // not a keyframe: still waiting
    EXPECT_EQ(link->with([](FakeLinkRecord& r) { return r.video.size(); }), 2u);
    // From here picture 6 is a keyframe whether or not one was requested. The change is made
    // between settled ticks, when the encoder is not reading the rule.
    rig.backend->isKey = [](int index, bool) { return index == 6; };
    rig.tick(6, rate);
    const auto sent = link->with([](FakeLinkRecord& r) { return r.video; });
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_TRUE(sent.back().isKeyframe);

    // The figures are renewed by the first tick after a full second, before that tick's own
    // picture is counted, so tick 7 brings them up to date as of picture 6.
    rig.advance(1.0);
    rig.tick(7, rate);
    // Pictures 3, 4 and 5 were not sent; picture 0 came before the stream was live.
    EXPECT_EQ(rig.service->health().framesDropped, 3);
    EXPECT_EQ(rig.service->health().framesSent, 3);  // pictures 1, 2 and 6; 7 is sent after the update
}

TEST(StreamingService, AQueueBehindTheClockHoldsAFewPicturesAndStillSendsAllTheSound) {
    // The same 120 ticks with the queue keeping up and with the encoder stalled while they come: the
    // stalled queue holds no more than its few waiting pictures, every picture is encoded or
    // counted as dropped, and the sound reaches the link whole either way.
    const FrameRate rate(1001, 60000);
    constexpr int ticks = 120;
    // Packets that reached the link, keyed by whether the encoder was stalled; the two runs are
    // compared at the end.
    std::map<bool, int64_t> sound;
    for (const bool stalled : {false, true}) {
        SCOPED_TRACE(stalled ? "stalled" : "keeping up");
        ServiceRig rig;
        rig.start(servicePreset(rate));
        rig.goLive();
        // Goes through before the gate is set, so both runs start with one encoded picture and a
        // settled queue.
        rig.tick(0, rate);
        std::promise<void> release;
        if (stalled) rig.backend->gate = release.get_future().share();
        for (int n = 1; n <= ticks; ++n) {
            // The stalled run must not settle inside the loop: draining would wait for a queue
            // that is itself waiting for the gate.
            if (stalled) rig.post(n, rate);
            else rig.tick(n, rate);
        }
        // The test's own, the last picture, the one being encoded and its tick, and those waiting.
        EXPECT_LE(rig.picture.use_count(), 4 + EncodedStreamingService::maximumWaitingPictures);
        // Has to come before settle(), or the drain would never end. In the other run nothing
        // waits for the promise.
        release.set_value();
        rig.settle();
        rig.advance(1.0);
        rig.tick(ticks + 1, rate);
        const int64_t encoded = int64_t(rig.backend->submittedMs().size());
        // Ticks 0 to 121 make 122 pictures. Each one is either encoded or counted as dropped, so
        // the sum shows that none vanished silently. The last tick comes a second later in order
        // to renew framesDropped.
        EXPECT_EQ(encoded + rig.service->health().framesDropped, ticks + 2);
        if (stalled) {
            // At most picture 0, the one held at the gate, the waiting ones and the last tick's
            // picture are encoded: three more than the waiting limit.
            EXPECT_LT(encoded, 4 + EncodedStreamingService::maximumWaitingPictures);
        } else {
            EXPECT_EQ(encoded, ticks + 2);
        }
        sound[stalled] = rig.link()->with([](FakeLinkRecord& r) { return r.audio; });
    }
    // 122 times 801 is 97,722 frames, or about 95 packets; the bound leaves a few for the encoder
    // to hold back.
    EXPECT_GT(sound[false], 90);  // 122 ticks of 801 frames in AAC packets of 1,024
    EXPECT_EQ(sound[true], sound[false]);
}

// The encoder makes keyframes at 0, 10, 20 and so on, whatever is asked. The first link gets
// pictures 0 to 11. The second turns ready at picture 12, and its receiver cannot decode anything
// before a keyframe, so 12 to 19 are dropped and counted and it begins at 20.
TEST(StreamingService, AfterEveryReadyPicturesUntilAKeyframeAreDroppedAndCounted) {
    ServiceRig rig;
    rig.backend->isKey = [](int index, bool) { return index % 10 == 0; };  // ignores requests
    rig.start();
    const FrameRate rate(1001, 30000);
    rig.goLive();
    for (int n = 0; n < 12; ++n) rig.tick(n, rate);
    auto sent = rig.link()->with([](FakeLinkRecord& r) { return r.video; });
    ASSERT_EQ(sent.size(), 12u);  // picture 0 was a keyframe
    rig.report(StreamLinkState::failed("connection reset"));
    rig.advance(1.0);
    ASSERT_EQ(rig.linkCount(), 2u);
    rig.goLive();
    for (int n = 12; n < 22; ++n) rig.tick(n, rate);
    // link() now gives the second record, whose list starts empty, so the twelve pictures sent
    // before are not in it.
    sent = rig.link()->with([](FakeLinkRecord& r) { return r.video; });
    ASSERT_EQ(sent.size(), 2u);  // 20 and 21; 12 … 19 waited for the keyframe
    EXPECT_TRUE(sent[0].isKeyframe);
    rig.advance(1.0);
    rig.tick(22, rate);
    EXPECT_EQ(rig.service->health().framesDropped, 8);
}

TEST(StreamingService, ALinkReadyBeforeItsReportIsHeardSendsNothingThatTheReportsKeyframeWaitWouldCut) {
    // The link turns ready on its own thread and its report reaches the service later; the
    // encoder makes keyframes only every tenth picture, so a cut would leave a hole.
    ServiceRig rig;
    rig.backend->isKey = [](int index, bool) { return index % 10 == 0; };
    rig.start();
    const FrameRate rate(1001, 30000);
    // Sets the link's own flag without a report, so for the next four ticks the link says ready
    // while the service has not yet been told. Neither sound nor pictures may go out in that time:
    // picture 0 is a keyframe and would be followed by a gap once the report starts the wait for
    // another.
    rig.link()->with([](FakeLinkRecord& r) { r.ready = true; });
    for (int n = 0; n < 4; ++n) rig.tick(n, rate);
    EXPECT_TRUE(rig.link()->with([](FakeLinkRecord& r) { return r.video.empty() && r.audio == 0; }));
    rig.goLive();
    for (int n = 4; n < 25; ++n) rig.tick(n, rate);
    const auto sent = rig.link()->with([](FakeLinkRecord& r) { return r.video; });
    ASSERT_EQ(sent.size(), 15u);  // 10 … 24: the first keyframe after the report, then every picture
    EXPECT_TRUE(sent.front().isKeyframe);
    for (size_t i = 1; i < sent.size(); ++i)
        EXPECT_NEAR(sent[i].ptsMs - sent[i - 1].ptsMs, 1000.0 / rate.fps(), 0.5) << "a hole after picture " << i;
    EXPECT_EQ(rig.link()->with([](FakeLinkRecord& r) { return r.becameReady; }), 1);
}

// ---- reconnection ----------------------------------------------------------------------------------

TEST(StreamingService, ReconnectDelaysGrowToSixteenSeconds) {
    std::vector<double> delays;
    for (int attempt = 1; attempt <= 7; ++attempt) delays.push_back(EncodedStreamingService::reconnectDelay(attempt));
    EXPECT_EQ(delays, (std::vector<double>{1, 2, 4, 8, 16, 16, 16}));
}

// Three failures without a ready link in between give delays of 1, 2 and 4 s. For each, nothing
// opens 0.1 s before the delay ends, and one link opens when it does. The state stays at
// reconnecting while the new link is being opened; only ready ends it.
TEST(StreamingService, AFailedLinkIsReopenedAfterTheDelayAndTheAttemptResetsWhenReady) {
    test::LogCapture log;
    ServiceRig rig;
    rig.start();
    EXPECT_EQ(rig.service->state(), StreamState::connecting());
    for (int attempt = 1; attempt <= 3; ++attempt) {
        rig.report(StreamLinkState::failed("connection reset"));
        EXPECT_EQ(rig.service->state(), StreamState::reconnecting(attempt));
        const double delay = EncodedStreamingService::reconnectDelay(attempt);
        // Counts the links before the wait, so links - 1 is the index of the one that just failed.
        // It has to be closed by the time its successor exists.
        const size_t links = rig.linkCount();
        rig.advance(delay - 0.1);
        EXPECT_EQ(rig.linkCount(), links) << "too early, attempt " << attempt;
        rig.advance(0.1);
        ASSERT_TRUE(test::waitFor([&] { return rig.linkCount() == links + 1; }, 20000)) << attempt;
        EXPECT_TRUE(rig.link(links - 1)->with([](FakeLinkRecord& r) { return r.closed; }));
        EXPECT_EQ(rig.service->state(), StreamState::reconnecting(attempt));
    }
    EXPECT_TRUE(log.contains("Stream connection lost (connection reset); reconnecting in 1 s (attempt 1)"));
    EXPECT_TRUE(log.contains("Stream connection lost (connection reset); reconnecting in 4 s (attempt 3)"));
    EXPECT_TRUE(log.contains("Stream state: RECONNECTING 2"));
    EXPECT_EQ(rig.service->health().reconnects, 3);
    EXPECT_EQ(rig.service->health().problem, StreamProblem::network);
    EXPECT_EQ(rig.service->health().problemDetail, "connection reset");

    rig.goLive();
    ASSERT_EQ(rig.service->state().kind, StreamKind::live);
    // Relies on the assertion above: only a live state is sure to hold a time here.
    const Date since = *rig.service->state().since;
    EXPECT_EQ(rig.link()->with([](FakeLinkRecord& r) { return r.becameReady; }), 1);
    EXPECT_EQ(rig.service->health().problemDetail, std::nullopt);
    // A link that closes while the stream is live counts as lost, just like a failed one.
    rig.report(StreamLinkState::make(LinkKind::closed));
    EXPECT_EQ(rig.service->state(), StreamState::reconnecting(1));  // counted from 1 again
    rig.advance(1.0);
    ASSERT_TRUE(test::waitFor([&] { return rig.linkCount() == 5; }, 20000));
    rig.goLive();
    EXPECT_EQ(rig.service->state(), StreamState::live(since));  // keeps its first live time
}

// The second report raises the attempt to 2, due 2 s after the failure. The request opens link two
// at once and starts the count again, so the next failure is attempt 1, due after 1 s. That opens
// link three. When the clock passes the old 2 s mark, no fourth link may appear, or two
// connections would be open for one stream.
TEST(StreamingService, AReconnectOnRequestDuringAWaitOpensAtOnceAndTheDelayedAttemptDoesNothing) {
    ServiceRig rig;
    rig.start();
    rig.report(StreamLinkState::failed("connection reset"));
    rig.report(StreamLinkState::failed("late report of an old link"));  // same link: attempt 2 is due in 2 s
    EXPECT_EQ(rig.service->state(), StreamState::reconnecting(2));
    rig.service->reconnect();
    rig.settle();
    EXPECT_EQ(rig.linkCount(), 2u);
    EXPECT_EQ(rig.service->state(), StreamState::connecting());
    rig.report(StreamLinkState::failed("refused by the network"));
    EXPECT_EQ(rig.service->state(), StreamState::reconnecting(1));
    rig.advance(0.5);
    EXPECT_EQ(rig.linkCount(), 2u);
    rig.advance(0.5);
    ASSERT_TRUE(test::waitFor([&] { return rig.linkCount() == 3; }, 20000));
    rig.advance(1.5);  // the attempt scheduled before the reconnect on request
    EXPECT_EQ(rig.linkCount(), 3u);
}

TEST(StreamingService, ReportsAfterStopAndClosedReportsWhileOfflineChangeNothing) {
    test::LogCapture log;
    ServiceRig rig;
    rig.start();
    auto first = rig.link();
    rig.service->stop();
    rig.settle();
    EXPECT_EQ(rig.service->state(), StreamState::offline());
    EXPECT_TRUE(first->with([](FakeLinkRecord& r) { return r.closed; }));
    EXPECT_TRUE(log.contains("Stream stopped"));
    first->report(StreamLinkState::failed("late"));
    first->report(StreamLinkState::make(LinkKind::closed));
    rig.settle();
    // Longer than the longest reconnect delay of 16 s, so an attempt wrongly scheduled by the late
    // reports would have opened a second link by now.
    rig.advance(20);
    EXPECT_EQ(rig.service->state(), StreamState::offline());
    EXPECT_EQ(rig.linkCount(), 1u);
    EXPECT_EQ(rig.service->activePreset()->name, "Test");  // kept after a stop
}

TEST(StreamingService, AStartWhileActiveChangesAndLogsNothing) {
    ServiceRig rig;
    rig.start();
    // The steps run in this order on one rig, each taking the stream on from the state the
    // previous one left.
    std::vector<std::function<void()>> into{
        [] {},                                                              // connecting
        [&] { rig.goLive(); },                                              // live
        [&] { rig.report(StreamLinkState::failed("x")); },                  // reconnecting
    };
    for (auto& enter : into) {
        enter();
        const auto states = rig.stateLog();
        const size_t links = rig.linkCount();
        // Made after the step, so it catches only what the second start logs and not the change of
        // state before it.
        test::LogCapture log;
        // Asks for 50 frames a second so that a preset taken over by mistake would show in
        // activePreset().
        rig.start(servicePreset(FrameRate(1, 50)));
        EXPECT_EQ(rig.stateLog(), states);
        EXPECT_EQ(rig.linkCount(), links);
        EXPECT_TRUE(log.messages().empty());
        EXPECT_EQ(rig.service->activePreset()->frameRate, FrameRate(1001, 30000));
    }
}

// The encoders are set up before the link is asked for. A preset they refuse ends in failed with
// no link made, and there is nothing to reconnect.
TEST(StreamingService, APresetTheEncodersRefuseFailsWithoutOpeningAConnection) {
    ServiceRig rig;
    auto bad = servicePreset();
    bad.width = 63;  // odd
    rig.start(bad);
    ASSERT_EQ(rig.service->state().kind, StreamKind::failed);
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix; the rest of the text is left open.
    EXPECT_EQ(rig.service->state().failure.rfind("Encoder: ", 0), 0u) << rig.service->state().failure;
    EXPECT_EQ(rig.service->health().problem, StreamProblem::encoder);
    EXPECT_EQ(rig.service->health().problemDetail, rig.service->state().failure);
    EXPECT_EQ(rig.linkCount(), 0u);
}

// ---- refusals ----------------------------------------------------------------------------------

TEST(StreamingService, ThreeRefusalsInARowBeforeGoingLiveEndTheStream) {
    const std::string refused = "Server rejected the stream: bad key";
    struct Case {
        const char* name;
        std::vector<std::string> reasons;
        bool fails;
    };
    const std::vector<Case> cases{
        {"three refusals", {refused, refused, refused}, true},
        {"a network failure in between", {refused, refused, "connection reset", refused, refused}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        ServiceRig rig;
        rig.start();
        for (size_t i = 0; i < c.reasons.size(); ++i) {
            rig.report(StreamLinkState::failed(c.reasons[i]));
            if (i + 1 < c.reasons.size()) {
                // Covers the longest delay, so the next attempt is due whichever number it has.
                // After report i there have been i + 2 links, counting the first.
                rig.advance(16);
                ASSERT_TRUE(test::waitFor([&] { return rig.linkCount() == i + 2; }, 20000));
            }
        }
        if (c.fails) {
            EXPECT_EQ(rig.service->state(), StreamState::failed("Destination refused the stream 3 times: " + refused));
            EXPECT_TRUE(log.contains("Stream refused 3 times in a row (" + refused + "); stopping"));
            EXPECT_TRUE(rig.link()->with([](FakeLinkRecord& r) { return r.closed; }));
            EXPECT_EQ(rig.service->health().problem, StreamProblem::destination);
        } else {
            EXPECT_EQ(rig.service->state().kind, StreamKind::reconnecting);
        }
    }
}

// Four refusals, one more than would end a stream that was never live. The new links never turn
// ready, so having been live once has to be remembered across reconnects.
TEST(StreamingService, RefusalsAfterTheStreamHasBeenLiveKeepReconnecting) {
    ServiceRig rig;
    rig.start();
    rig.goLive();
    for (int i = 0; i < 4; ++i) {
        rig.report(StreamLinkState::failed("Server rejected the stream: busy"));
        EXPECT_EQ(rig.service->state().kind, StreamKind::reconnecting) << i;
        rig.advance(16);
        ASSERT_TRUE(test::waitFor([&] { return rig.linkCount() == size_t(i + 2); }, 20000));
    }
}

// ---- health and stalls inside the service -----------------------------------------------------------

TEST(StreamingService, HealthChangesOnceASecondAndANewLinkCountsItsBytesFromZero) {
    ServiceRig rig;
    rig.start();
    rig.goLive();
    const FrameRate rate(1, 30);
    rig.link()->with([](FakeLinkRecord& r) { r.sent = 500'000; });
    rig.advance(0.5);
    rig.tick(0, rate);
    EXPECT_EQ(rig.service->health().measuredBitrate, 0);  // not a second yet
    rig.advance(0.5);
    rig.tick(1, rate);
    EXPECT_NEAR(rig.service->health().measuredBitrate, 500'000 * 8, 1);
    EXPECT_EQ(rig.service->health().quality, StreamConnectionQuality::excellent);

    rig.report(StreamLinkState::failed("connection reset"));
    rig.advance(1);
    ASSERT_TRUE(test::waitFor([&] { return rig.linkCount() == 2; }, 20000));
    rig.goLive();
    rig.link()->with([](FakeLinkRecord& r) { r.sent = 100'000; });  // below the last window's base
    rig.advance(1);
    rig.tick(2, rate);  // two seconds since the last window
    // The second of waiting to reconnect belongs to the window as well: 800,000 bits over 2 s give
    // 400,000.
    EXPECT_NEAR(rig.service->health().measuredBitrate, 100'000 * 8 / 2.0, 1);
    EXPECT_EQ(rig.service->health().reconnects, 1);
    EXPECT_DOUBLE_EQ(rig.service->health().targetBitrate, 1'128'000);
    EXPECT_DOUBLE_EQ(rig.service->health().targetFPS, 30000.0 / 1001);
}

// A stall means bytes waiting while the sent count stands still, and it is noticed on ticks. The
// watch starts at 1 s. At 9.5 s it would be 8.5 s old, but one byte has left in between, so it
// starts over. Marked again at 10.5 s, it has run 7.5 s at 18 s, which is still allowed, and 8.5 s
// at 19 s, which is past the limit.
TEST(StreamingService, ALinkThatSendsNothingForEightSecondsIsTreatedAsLost) {
    test::LogCapture log;
    ServiceRig rig;
    rig.start();
    rig.goLive();
    const FrameRate rate(1, 30);
    auto link = rig.link();
    link->with([](FakeLinkRecord& r) { r.pending = 20'000; });
    rig.advance(1);
    rig.tick(0, rate);  // marks the start of the stall
    rig.advance(7.5);
    rig.tick(1, rate);
    EXPECT_EQ(rig.service->state().kind, StreamKind::live);
    link->with([](FakeLinkRecord& r) { r.sent += 1; });  // one byte left: the watch starts over
    rig.advance(1);
    rig.tick(2, rate);
    rig.advance(1);
    rig.tick(3, rate);  // marks again
    rig.advance(7.5);
    rig.tick(4, rate);
    EXPECT_EQ(rig.service->state().kind, StreamKind::live);
    rig.advance(1);
    rig.tick(5, rate);
    EXPECT_EQ(rig.service->state(), StreamState::reconnecting(1));
    EXPECT_TRUE(log.contains(
        "Stream: nothing has left this computer for 8 s with 20 KB waiting; the connection is treated as lost"));
    const std::string reason = "The connection stalled: nothing reached the server for 8 seconds";
    EXPECT_TRUE(log.contains("Stream connection lost (" + reason + "); reconnecting in 1 s (attempt 1)"));
    EXPECT_EQ(rig.service->health().problemDetail, reason);
    EXPECT_EQ(rig.service->health().problem, StreamProblem::network);
    EXPECT_TRUE(link->with([](FakeLinkRecord& r) { return r.closed; }));
}

// An empty result means success. Waiting counts as success as well as ready, since the link has no
// error to report. The test uses a link of its own from the same factory, so the stream's state
// stays offline throughout.
TEST(StreamingService, AConnectionTestSucceedsOnReadyOrWaitingAndFailsWithTheLinksText) {
    struct Case {
        StreamLinkState report;
        std::optional<std::string> failure;
    };
    const std::vector<Case> cases{{StreamLinkState::make(LinkKind::ready), std::nullopt},
                                  {StreamLinkState::waiting(), std::nullopt},
                                  {StreamLinkState::failed("timed out"), "Connection error: timed out"}};
    for (const auto& c : cases) {
        ServiceRig rig;
        std::mutex m;
        std::vector<StreamTestResult> results;
        rig.service->testConnection(servicePreset(), "key", [&](const StreamTestResult& r) {
            std::lock_guard g(m);
            results.push_back(r);
        });
        rig.settle();
        auto link = rig.link();
        EXPECT_EQ(link->setup.audioSpecificConfig, (std::vector<uint8_t>{0x11, 0x90}));
        // Connecting is not an outcome yet; the test has to go on waiting for a later report.
        link->report(StreamLinkState::make(LinkKind::connecting));
        link->report(c.report);
        link->report(c.report);  // completes once
        // The link is let go once the outcome is known, so its end marks the point after which the
        // result list can be read.
        ASSERT_TRUE(test::waitFor([&] { return link->with([](FakeLinkRecord& r) { return r.destroyed; }); }, 20000));
        std::lock_guard g(m);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].has_value(), c.failure.has_value());
        if (c.failure) {
            EXPECT_EQ(std::string(results[0]->what()), *c.failure);
        }
        EXPECT_EQ(rig.service->state(), StreamState::offline());  // the stream is untouched
    }
}

// ---- the health rules --------------------------------------------------------------------------

StreamHealthWindow liveWindow() {
    StreamHealthWindow w;
    w.state = StreamState::live(Date{});
    w.videoBitrate = 8'000'000;  // 1,000,000 bytes a second
    w.audioPackets = 47;
    w.framesSent = 100;
    return w;
}

// The cases sit on either side of the limits. A backlog of 0.3 s already counts as good and 1.0 s
// as poor, but the network warning needs more than 1.0 s. 2 drops in 100 are 2 % and warn, while 1
// in 101 is just under 1 % and does not. Out of the live state the grade is offline, and low sound
// or dropped pictures raise no warning.
TEST(StreamHealthRules, GradesTheBacklogAndWarnsAboutWhatMatters) {
    struct Case {
        const char* name;
        std::function<void(StreamHealthWindow&)> change;
        StreamConnectionQuality quality;
        std::vector<StreamWarning> warnings;
    };
    using Q = StreamConnectionQuality;
    using W = StreamWarning;
    const std::vector<Case> cases{
        {"backlog 0.29 s", [](auto& w) { w.pendingBytes = 290'000; }, Q::excellent, {}},
        {"backlog 0.3 s", [](auto& w) { w.pendingBytes = 300'000; }, Q::good, {}},
        {"backlog 1.0 s", [](auto& w) { w.pendingBytes = 1'000'000; }, Q::poor, {}},
        {"backlog 1.01 s", [](auto& w) { w.pendingBytes = 1'010'000; }, Q::poor, {W::network}},
        {"backlog 2.0 s", [](auto& w) { w.pendingBytes = 2'000'000; }, Q::bad, {W::network}},
        {"SRT, 5 % resent",
         [](auto& w) {
             w.srt = SRTStatistics{};
             w.srt->packetsSent = 1100, w.srt->packetsRetransmitted = 55;
             // The counts at the start of the window are taken off the totals: 55 - 5 resent of
             // 1,100 - 100 sent, so 50 of 1,000, or 5 %.
             w.srtBase.packetsSent = 100, w.srtBase.packetsRetransmitted = 5;
         },
         Q::poor, {W::network}},
        {"SRT, 0.5 % resent",
         [](auto& w) {
             w.srt = SRTStatistics{};
             w.srt->packetsSent = 1000, w.srt->packetsRetransmitted = 5;
         },
         Q::excellent, {}},
        {"2 of 100 dropped", [](auto& w) { w.framesDropped = 2, w.framesSent = 98; }, Q::excellent, {W::droppedFrames}},
        {"1 of 101 dropped", [](auto& w) { w.framesDropped = 1, w.framesSent = 100; }, Q::excellent, {}},
        {"encoder behind", [](auto& w) { w.encoderPending = 4; }, Q::excellent, {W::encoderOverload}},
        {"30 audio packets", [](auto& w) { w.audioPackets = 30; }, Q::excellent, {W::audio}},
        {"slow and behind",
         [](auto& w) { w.bytes = 500'000, w.pendingBytes = 510'000; },  // 4 Mbit/s of 8, 0.51 s waiting
         Q::good, {W::bitrate}},
        {"slow but not behind", [](auto& w) { w.bytes = 500'000, w.pendingBytes = 500'000; }, Q::good, {}},
        {"reconnecting", [](auto& w) { w.state = StreamState::reconnecting(1), w.pendingBytes = 5'000'000; }, Q::offline,
         {W::connection}},
        {"connecting", [](auto& w) { w.state = StreamState::connecting(), w.audioPackets = 0; }, Q::offline, {}},
        {"waiting", [](auto& w) { w.state = StreamState::waiting(9000), w.framesDropped = 50; }, Q::offline, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so no change carries over to the next.
        auto w = liveWindow();
        c.change(w);
        const auto h = updatedHealth(StreamHealth{}, w);
        EXPECT_EQ(h.quality, c.quality);
        EXPECT_EQ(h.warnings, c.warnings);
    }
}

// Only the measured figures come from the window: 8,000,000 bits, 60 pictures and 94 sound packets
// over 2 s give 4,000,000, 30 and 47 a second. Targets, reconnects, restarts and the problem
// belong to the service and pass through unchanged.
TEST(StreamHealthRules, KeepsWhatTheServiceSetAndMeasuresTheWindow) {
    StreamHealth before;
    before.targetBitrate = 6'160'000;
    before.reconnects = 2;
    before.problem = StreamProblem::network;
    before.problemDetail = "connection reset";
    before.encoderRestarts = 1;
    before.latencyMs = 12;
    auto w = liveWindow();
    w.seconds = 2;
    w.bytes = 1'000'000;
    w.videoPackets = 60;
    w.audioPackets = 94;
    const auto h = updatedHealth(before, w);
    EXPECT_EQ(h.measuredBitrate, 4'000'000);
    EXPECT_EQ(h.encoderFPS, 30);
    EXPECT_EQ(h.audioPacketsPerSecond, 47);
    EXPECT_TRUE(h.audioOK);
    EXPECT_EQ(h.targetBitrate, 6'160'000);
    EXPECT_EQ(h.reconnects, 2);
    EXPECT_EQ(h.problemDetail, "connection reset");
    EXPECT_EQ(h.encoderRestarts, 1);
    EXPECT_EQ(h.latencyMs, 12);  // no SRT counters: left as it was
    w.srt = SRTStatistics{};
    w.srt->roundTripMs = 3.5;
    w.srt->latencyMs = 120;
    // Starts from the same earlier health as the first call, so the latency goes from 12 to the
    // measured round trip of 3.5. The latency setting of SRT has a field of its own.
    const auto srt = updatedHealth(before, w);
    EXPECT_EQ(srt.latencyMs, 3.5);
    EXPECT_EQ(srt.srtLatencyMs, 120);
    // The resent share must come out as 0 here, although there are no sent packets to divide by.
    EXPECT_EQ(srt.resentPercent, 0);  // nothing sent in the window
}

// Reading back needs the exact displayed text. Names as they are spelled in the code, such as
// network or excellent, give no value.
TEST(StreamHealthRules, TextsOfGradesAndWarningsRoundTrip) {
    for (auto q : {StreamConnectionQuality::excellent, StreamConnectionQuality::good, StreamConnectionQuality::poor,
                   StreamConnectionQuality::bad, StreamConnectionQuality::offline})
        EXPECT_EQ(streamConnectionQualityFromString(toString(q)), q);
    EXPECT_EQ(toString(StreamWarning::bitrate), "BITRATE BELOW TARGET");
    EXPECT_EQ(streamWarningFromString("NETWORK UNSTABLE"), StreamWarning::network);
    EXPECT_EQ(streamWarningFromString("network"), std::nullopt);
    EXPECT_EQ(streamConnectionQualityFromString("excellent"), std::nullopt);
    EXPECT_EQ(StreamState::reconnecting(3).label(), "RECONNECTING 3");
    EXPECT_EQ(StreamState::failed("x").label(), "STREAM ERROR");
    EXPECT_EQ(StreamState::waiting(9000).label(), "WAITING");
}

// Each warning has its own run, which has to last 5 s without a break. Network runs from 0 and is
// reported at 5. Audio is missing at 2, so its run begins again at 4.9 and is reported at 9.9, not
// at 9.8. A reported warning stays silent, even at 60, until it has gone once; after the empty
// update at 61 both start afresh at 62 and are reported together at 67.
TEST(StreamWarningWatch, ReportsAWarningOnceAfterItHasLastedAndStartsOverWhenItGoes) {
    StreamWarningWatch watch;
    watch.after = 5;
    auto at = [](double s) { return s; };
    const std::vector<StreamWarning> both{StreamWarning::network, StreamWarning::audio};
    EXPECT_TRUE(watch.update(both, at(0)).empty());
    EXPECT_TRUE(watch.update({StreamWarning::network}, at(2)).empty());  // audio's run ends
    EXPECT_TRUE(watch.update(both, at(4.9)).empty());                  // audio starts over
    EXPECT_EQ(watch.update(both, at(5)), std::vector<StreamWarning>{StreamWarning::network});
    EXPECT_TRUE(watch.update(both, at(9.8)).empty());
    EXPECT_EQ(watch.update(both, at(9.9)), std::vector<StreamWarning>{StreamWarning::audio});
    EXPECT_TRUE(watch.update(both, at(60)).empty());
    EXPECT_TRUE(watch.update({}, at(61)).empty());
    EXPECT_TRUE(watch.update(both, at(62)).empty());
    EXPECT_EQ(watch.update(both, at(67)), both);
}

}  // namespace
}  // namespace velmorant
