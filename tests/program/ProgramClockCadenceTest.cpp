// A source at Program's own rate airs every picture once, whatever the phase of its arrivals
// against the ticks, as long as each arrives within half a frame of its steady time or, now and
// then, up to a frame later still (its thread woke late) but before its tick, while the lag between
// its pictures and its sound wanders by a third of a frame either way (at 59.94 by almost a frame),
// when its pictures fall behind their sound for good, when it hands on a few pictures at once now
// and then or a late one only with the next, and through the bursts of ticks a late timer gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <numbers>
#include <random>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "ProgramFakes.h"
#include "support/TestSupport.h"

using namespace velmorant;
using namespace velmorant::test;

namespace {

CaptureAudioPacket silentPacket(int64_t frames) {
    CaptureAudioPacket p;
    p.data = std::make_shared<std::vector<uint8_t>>(size_t(frames) * 2 * 4, uint8_t(0));
    p.frameCount = frames;
    p.format = AudioFormat{48000, 2, 32};
    return p;
}

/// Sound whose every sample carries `mark`, to tell which picture's sound a tick airs.
CaptureAudioPacket markedPacket(int64_t frames, int64_t mark) {
    const int32_t level = int32_t((mark % 1000 + 1) << 20);
    auto data = std::make_shared<std::vector<uint8_t>>(size_t(frames) * 2 * 4);
    for (size_t i = 0; i < size_t(frames) * 2; ++i) std::memcpy(data->data() + i * 4, &level, 4);
    CaptureAudioPacket p = silentPacket(frames);
    p.data = std::move(data);
    return p;
}

/// The mark of the sound in the middle of a tick.
int64_t markOf(const ProgramTick& tick) {
    if (tick.audio.empty()) return -1;
    const float middle = tick.audio[tick.audio.size() / 2 & ~size_t(1)];
    return std::lround(double(middle) * 2048) - 1;
}

enum class Feed {
    driven,        // the switcher: ticked by the clock, submits picture and sound within the tick
    drivenSilent,  // the same without sound
    ownClock,      // its own thread at its own phase, picture and sound together
};

struct Case {
    FrameRate rate;
    Feed feed;
    double phase;  // of the source's own clock, in frames after the tick
    double lateNowAndThen = 0;  // frames every 40th picture, with its sound, comes later still
    // The sound comes up to this many frames after its picture and, as far, before it; the lag
    // wanders slowly between the two (the thread handing on the sound wakes later under load).
    double soundLagSwing = 0;
    // From a thousand frames on, the pictures come this many frames later for good (their
    // thread fell behind), the sound as before.
    double picturesFallBehind = 0;
    // Every 200th picture comes with this many of the next ones, and their sound, at once (the
    // source read ahead), and nothing comes until the one after them is due.
    int aheadNowAndThen = 0;
    // Every 200th picture, and its sound, come only with the next one (the source's own tick
    // ran a frame late and handed on both).
    bool withTheNextNowAndThen = false;
    // Every 300th picture and the ones after it, this many in all, come with their sound most
    // of a frame later (the source's thread woke late a few ticks running), then on time again.
    int lateRunNowAndThen = 0;
};

std::string name(const Case& c) {
    const char* feed = c.feed == Feed::driven ? "driven" : c.feed == Feed::drivenSilent ? "drivenSilent" : "ownClock";
    return fmt::format("{} fps {} phase {}{}{}{}{}{}{}", ProgramClock::fpsText(c.rate), feed, c.phase,
                       c.lateNowAndThen > 0 ? fmt::format(" {} frames late now and then", c.lateNowAndThen) : "",
                       c.soundLagSwing > 0 ? fmt::format(" sound lag within {} frames", c.soundLagSwing) : "",
                       c.picturesFallBehind > 0 ? fmt::format(" pictures {} frames behind", c.picturesFallBehind) : "",
                       c.aheadNowAndThen > 0 ? fmt::format(" {} pictures ahead now and then", c.aheadNowAndThen) : "",
                       c.withTheNextNowAndThen ? " with the next now and then" : "",
                       c.lateRunNowAndThen > 0 ? fmt::format(" {} late in a row now and then", c.lateRunNowAndThen) : "");
}

/// A clock at `rate` fed by a bus, and what it airs, on a test clock.
struct ClockRig {
    explicit ClockRig(FrameRate rate)
        : clock(ProgramClock::create(rate, std::make_shared<VideoFrameStore>(), nullptr, host)),
          bus(std::make_shared<ProgramBus>(std::make_shared<VideoFrameStore>(), nullptr, host)),
          period(double(rate.duration) / double(rate.timescale)) {
        clock->setBus(bus);
        connection = clock->connect(out);
        clock->setTickOrigin(t0);
    }
    ~ClockRig() {
        connection.disconnect();
        clock->shutdown();
    }
    ClockRig(const ClockRig&) = delete;
    ClockRig& operator=(const ClockRig&) = delete;

    static constexpr double t0 = 10.0;
    TestHostClock host{HostTime::fromSeconds(9.0)};
    std::shared_ptr<ProgramClock> clock;
    std::shared_ptr<ProgramBus> bus;
    std::shared_ptr<RecordingClockOutput> out = std::make_shared<RecordingClockOutput>();
    Connection connection;
    const double period;
};

/// Pictures of a source that the clock ticks, each delayed by up to a third of a frame.
struct JitteredSwitcher : ProgramClockDriven {
    TestHostClock* host = nullptr;
    std::shared_ptr<ProgramBus> bus;
    FrameRate rate;
    bool sound = true;
    double period = 0;
    std::mt19937 random{7};
    int64_t next = 0;

    void programClockWillTick(ProgramClock&, double dueAt) override {
        // In a burst of late ticks the pictures are made one after another, late.
        const double delay = std::uniform_real_distribution<double>(0, period / 3)(random);
        const double now = std::max(HostTime::toSeconds(host->now()), dueAt);
        host->set(HostTime::fromSeconds(now + delay));
        bus->submitFrame(displayFrame(next), ProgramSource::live);
        if (sound) bus->submitAudio(silentPacket(ProgramClock::sampleFrames(rate, next)), ProgramSource::live);
        ++next;
    }
};

}  // namespace

TEST(ProgramClockCadence, ASourceAtProgramsRateAirsEveryPictureOnce) {
    // Busy cores stand for the loaded machine; the times themselves come from the test clock.
    BusyCores busy;
    std::vector<Case> cases;
    for (FrameRate rate : {FrameRate(1001, 60000), FrameRate(1001, 30000)}) {
        cases.push_back({rate, Feed::driven, 0});
        cases.push_back({rate, Feed::drivenSilent, 0});
        for (double phase : {0.0, 0.2, 0.45, 0.5, 0.7, 0.95}) cases.push_back({rate, Feed::ownClock, phase});
        // Late pictures still arrive before their tick at these phases.
        for (double late : {0.5, 1.0})
            for (double phase : {0.0, 0.1}) cases.push_back({rate, Feed::ownClock, phase, late});
        for (double phase : {0.0, 0.5}) cases.push_back({rate, Feed::ownClock, phase, 0, 0.35});
        // 15 ms either way at 59.94, within the 35 ms the line may follow; at 29.97 the same
        // share of a frame is twice as long, more than stays in sync.
        if (rate.timescale == 60000)
            for (double phase : {0.0, 0.5}) cases.push_back({rate, Feed::ownClock, phase, 0, 0.9});
        for (double phase : {0.0, 0.3}) cases.push_back({rate, Feed::ownClock, phase, 0.6, 0, 0.6});
        for (double phase : {0.0, 0.5}) cases.push_back({rate, Feed::ownClock, phase, 0, 0, 0, 3});
        for (double phase : {0.0, 0.2, 0.45, 0.5, 0.7, 0.95})
            cases.push_back({rate, Feed::ownClock, phase, 0, 0, 0, 0, true});
        for (double phase : {0.0, 0.3, 0.5, 0.8}) cases.push_back({rate, Feed::ownClock, phase, 0, 0, 0, 0, false, 6});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(name(c));
        ClockRig rig(c.rate);
        auto [host, clock, bus, out, period] = std::tie(rig.host, rig.clock, rig.bus, rig.out, rig.period);
        const double t0 = ClockRig::t0;

        auto driven = std::make_shared<JitteredSwitcher>();
        driven->host = &host;
        driven->bus = bus;
        driven->rate = c.rate;
        driven->sound = c.feed == Feed::driven;
        driven->period = period;
        if (c.feed != Feed::ownClock) clock->setDriven(driven);

        // Up to here the clock settles (priming, locking on); from here every tick must air the
        // next picture.
        const int64_t settled = 120, ticks = 3000;
        // When each picture of the source, and its sound, arrive: its steady time plus up to a
        // third of a frame.
        std::mt19937 random{11};
        std::vector<double> pictureAt, soundAt;
        for (int64_t f = 0; f < ticks + 8; ++f) {
            double delay = std::uniform_real_distribution<double>(0, period / 3)(random);
            if (f % 40 == 39) delay += c.lateNowAndThen * period;
            if (f % 300 >= 150 && f % 300 < 150 + c.lateRunNowAndThen) delay += 0.8 * period;
            pictureAt.push_back(t0 + (double(f) + c.phase - 1) * period + delay);
            const double lag = c.soundLagSwing * period * std::sin(2 * std::numbers::pi * double(f) / 900);
            soundAt.push_back(std::max(pictureAt.back() + lag, soundAt.empty() ? 0.0 : soundAt.back()));
            if (f >= 1000) pictureAt.back() += c.picturesFallBehind * period;
            if (const int64_t into = f % 200; into >= 1 && into <= c.aheadNowAndThen) {
                pictureAt.back() = pictureAt[size_t(f - into)];
                soundAt.back() = soundAt[size_t(f - into)];
            }
        }
        if (c.withTheNextNowAndThen)
            for (size_t f = 100; f + 1 < pictureAt.size(); f += 200) {
                pictureAt[f] = pictureAt[f + 1];
                soundAt[f] = soundAt[f + 1];
            }
        size_t sentPictures = 0, sentSounds = 0;
        std::optional<int64_t> last;
        int64_t repeats = 0, skips = 0;
        for (int64_t k = 0; k < ticks; ++k) {
            const double due = t0 + double(k) * period;
            if (c.feed == Feed::ownClock) {
                // Every picture and sound of the source that arrives before this tick, in order.
                while (true) {
                    const bool picture = pictureAt[sentPictures] <= soundAt[sentSounds];
                    const double arrival = picture ? pictureAt[sentPictures] : soundAt[sentSounds];
                    if (arrival > due) break;
                    host.set(HostTime::fromSeconds(arrival));
                    if (picture) {
                        bus->submitFrame(displayFrame(int64_t(sentPictures++)), ProgramSource::live);
                    } else {
                        const int64_t f = int64_t(sentSounds++);
                        bus->submitAudio(silentPacket(ProgramClock::sampleFrames(c.rate, f)), ProgramSource::live);
                    }
                }
            }
            // Now and then the timer is late by three periods; the next event emits the ticks due.
            if (k % 97 >= 94) continue;
            host.set(HostTime::fromSeconds(due));
            clock->tickAt(due);
            for (const ProgramTick& tick : out->take()) {
                if (k < settled || !tick.frame) {
                    if (tick.frame) last = tick.frame->frameIndex;
                    continue;
                }
                const int64_t index = tick.frame->frameIndex.value_or(-1);
                if (last && index == *last) ++repeats;
                if (last && index > *last + 1) skips += index - *last - 1;
                last = index;
            }
        }
        EXPECT_EQ(repeats, 0);
        EXPECT_EQ(skips, 0);
    }
}

TEST(ProgramClockCadence, ASourceWhoseSoundStartsInABurstAirsEveryPictureOnce) {
    // A source going on air (the delay after it has built) sends its pictures at their steady
    // times from the start, but its first few frames of sound all at once: the first wait the
    // clock measures is short of the steady one. Every picture must still air once.
    for (FrameRate rate : {FrameRate(1001, 60000), FrameRate(1001, 30000)}) {
        for (int64_t burst : {3, 4, 6}) {
            SCOPED_TRACE(fmt::format("{} fps, sound of {} frames at once", ProgramClock::fpsText(rate), burst));
            ClockRig rig(rate);
            auto [host, clock, bus, out, period] = std::tie(rig.host, rig.clock, rig.bus, rig.out, rig.period);
            const double t0 = ClockRig::t0;

            int64_t sent = 0, sounded = 0;
            std::optional<int64_t> last;
            int64_t repeats = 0, skips = 0;
            for (int64_t k = 0; k < 600; ++k) {
                const double due = t0 + double(k) * period;
                while (true) {
                    const double arrival = t0 + (double(sent) - 0.5) * period;
                    if (arrival > due) break;
                    host.set(HostTime::fromSeconds(arrival));
                    bus->submitFrame(displayFrame(sent), ProgramSource::live);
                    // The sound is held back until `burst` frames of it can go together.
                    for (; sent + 1 >= burst && sounded <= sent; ++sounded)
                        bus->submitAudio(silentPacket(ProgramClock::sampleFrames(rate, sounded)), ProgramSource::live);
                    ++sent;
                }
                host.set(HostTime::fromSeconds(due));
                clock->tickAt(due);
                for (const ProgramTick& tick : out->take()) {
                    if (!tick.frame) continue;
                    const int64_t index = tick.frame->frameIndex.value_or(-1);
                    // Repeats are counted once the sound flows; before, the first picture holds.
                    if (last && index == *last && sounded > burst) ++repeats;
                    if (last && index > *last + 1) skips += index - *last - 1;
                    last = index;
                }
            }
            EXPECT_EQ(skips, 0);
            EXPECT_EQ(clock->stats().skippedFrames, 0);
            // Sound held back beyond the cushion comes later than its pictures: they wait for it
            // (repeats) to stay in sync. Within the cushion nothing needs to wait.
            if (burst <= 4) EXPECT_EQ(repeats, 0);
        }
    }
}

TEST(ProgramClockCadence, ASourceAtHalfProgramsRateAirsEachPictureTwice) {
    // A replay at half speed publishes each recorded frame once, with the sound of two ticks,
    // the next one two ticks later: every picture airs on two ticks in a row, none on one or
    // three and none before its sound, whatever the phase of the replay's ticks.
    for (FrameRate rate : {FrameRate(1001, 60000), FrameRate(1001, 30000)}) {
        for (double phase : {0.0, 0.5, 1.0, 1.5}) {
            SCOPED_TRACE(fmt::format("{} fps, phase {}", ProgramClock::fpsText(rate), phase));
            ClockRig rig(rate);
            std::mt19937 random{5};
            int64_t sent = 0, aheadOfSound = 0;
            std::map<int64_t, int> aired;
            for (int64_t k = 0; k < 1200; ++k) {
                const double due = ClockRig::t0 + double(k) * rig.period;
                while (true) {
                    const double delay = std::uniform_real_distribution<double>(0, rig.period / 3)(random);
                    const double arrival = ClockRig::t0 + (double(2 * sent) + phase - 1) * rig.period + delay;
                    if (arrival > due) break;
                    rig.host.set(HostTime::fromSeconds(arrival));
                    rig.bus->submitFrame(displayFrame(sent), ProgramSource::live);
                    const int64_t frames =
                        ProgramClock::sampleFrames(rate, 2 * sent) + ProgramClock::sampleFrames(rate, 2 * sent + 1);
                    rig.bus->submitAudio(markedPacket(frames, sent), ProgramSource::live);
                    ++sent;
                }
                rig.host.set(HostTime::fromSeconds(due));
                rig.clock->tickAt(due);
                for (const ProgramTick& tick : rig.out->take()) {
                    if (k < 120 || !tick.frame) continue;
                    aired[tick.frame->frameIndex.value_or(-1)] += 1;
                    // Never a tick before its own sound.
                    if (tick.frame->frameIndex.value_or(-1) > markOf(tick)) ++aheadOfSound;
                }
            }
            ASSERT_GT(aired.size(), 2u);
            // The first and last pictures counted may have aired partly outside the window.
            aired.erase(aired.begin());
            aired.erase(std::prev(aired.end()));
            int64_t notTwice = 0;
            for (const auto& [frame, ticks] : aired) notTwice += ticks != 2;
            EXPECT_EQ(notTwice, 0) << "of " << aired.size() << " pictures";
            EXPECT_EQ(aheadOfSound, 0);
        }
    }
}
