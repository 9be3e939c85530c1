#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "HLSFixtures.h"
#include "ingest/hls/HLSLiveReader.h"
#include "support/MediaFixtures.h"

namespace velmorant {
namespace {

// Timestamps of `count` pictures whose period is `period` ticks (not necessarily whole), as a
// muxer rounds them to the 90 kHz clock, starting at `start`.
std::vector<int64_t> timestamps(double period, int count, int64_t start = 900000) {
    std::vector<int64_t> out;
    for (int i = 0; i < count; ++i) out.push_back(start + int64_t(std::llround(i * period)));
    return out;
}

TEST(HLSLiveReaderFrameRate, EstimatesFromTimestamps) {
    struct Case {
        const char* name;
        std::vector<int64_t> pts;
        FrameRate expected;
    };
    std::vector<int64_t> reordered = timestamps(3003, 40);
    std::swap(reordered[4], reordered[5]);  // decoding order around a B-frame
    std::vector<int64_t> withGaps = timestamps(3003, 20);
    withGaps.push_back(withGaps.back() + 18000);  // a 0.2 s gap is not a picture period
    withGaps.push_back(withGaps.back() + 3003);
    const Case cases[] = {
        {"29.97", timestamps(3003, 40), FrameRate(1001, 30000)},
        {"59.94 alternates 1501 and 1502 ticks", timestamps(1501.5, 40), FrameRate(1001, 60000)},
        {"59.94 from an odd start", timestamps(1501.5, 7, 1), FrameRate(1001, 60000)},
        {"23.976", timestamps(3753.75, 40), FrameRate(1001, 24000)},
        {"50", timestamps(1800, 40), FrameRate(1, 50)},
        {"25", timestamps(3600, 2), FrameRate(1, 25)},
        {"12.5 is no broadcast rate", timestamps(7200, 10), FrameRate(1000, 12500)},
        {"one reordered pair", reordered, FrameRate(1001, 30000)},
        {"gaps left out", withGaps, FrameRate(1001, 30000)},
        {"upper median of an even count", {0, 3000, 6000, 9600, 13200}, FrameRate(1, 25)},
        {"none", {}, FrameRate(1, 30)},
        {"one", {1234}, FrameRate(1, 30)},
        {"all 0.2 s or more apart", {0, 18000, 36000, 60000}, FrameRate(1, 30)},
        {"all equal", {5, 5, 5}, FrameRate(1, 30)},
        {"backwards", {9000, 6000, 3000}, FrameRate(1, 30)},
    };
    for (const Case& c : cases) {
        const FrameRate rate = HLSLiveReader::frameRate(c.pts);
        EXPECT_EQ(rate, c.expected) << c.name << ": " << rate.duration << "/" << rate.timescale;
    }
}


HLSMediaPlaylist numbered(int64_t first, int64_t last, bool ended = false, int64_t mediaSequence = -1) {
    HLSMediaPlaylist p;
    p.mediaSequence = mediaSequence < 0 ? first : mediaSequence;
    p.ended = ended;
    for (int64_t n = first; n <= last; ++n) p.segments.push_back({n, "http://h/s" + std::to_string(n), 1.0, false, {}});
    return p;
}

TEST(HLSLiveReaderStart, ChoosesWhereToStart) {
    using namespace std::chrono;
    EXPECT_EQ(HLSLiveReader::startSequence(numbered(120, 125)), 123);
    EXPECT_EQ(HLSLiveReader::startSequence(numbered(5, 6)), 5);
    EXPECT_EQ(HLSLiveReader::startSequence(numbered(0, 9, true)), 0);
    EXPECT_EQ(HLSLiveReader::startSequence(numbered(0, 0, false, 7)), 7);
    EXPECT_EQ(HLSLiveReader::startSequence(HLSMediaPlaylist{}), 0);

    // The separate audio: the video's number when present, else the dated segment covering the
    // video's start date, else three from its own live end.
    auto audio = numbered(1000, 1010);
    const system_clock::time_point t0 = sys_days(2024y / May / 1) + 12h;
    for (auto& s : audio.segments) s.date = t0 + seconds(s.sequence - 1000) * 2, s.duration = 2;
    EXPECT_EQ(HLSLiveReader::startSequence(audio, 1004), 1004);
    EXPECT_EQ(HLSLiveReader::startSequence(audio, 123, t0 + 5s), 1002);
    EXPECT_EQ(HLSLiveReader::startSequence(audio, 123, t0 + 4s), 1002);
    EXPECT_EQ(HLSLiveReader::startSequence(audio, 123, t0 + 60s), 1008);
    EXPECT_EQ(HLSLiveReader::startSequence(numbered(1000, 1010), 123, t0 + 5s), 1008);
}

/// A reader driven by hand: segments handed in, ticks called with chosen host times.
struct ManualReader {
    TestHostClock clock;
    std::shared_ptr<HLSLiveReader> reader;
    test::ReaderLog log;
    explicit ManualReader(std::optional<std::string> audioURL = std::nullopt)
        : reader(HLSLiveReader::create("http://127.0.0.1:1/v.m3u8", std::move(audioURL), clock)) {
        log.attach(*reader);
    }
    ~ManualReader() { reader->shutdown(); }
    void segment(const std::string& bytes) {
        reader->processVideoSegment({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    }
    void tickAt(double seconds) {
        clock.set(start + HostTime::fromSeconds(seconds));
        reader->tick(clock.now());
    }
    const int64_t start = 5'000'000'000;
};

const std::map<std::string, std::string>& bFrameStream() {
    static const auto files = test::makeHLS({.width = 320, .height = 180, .seconds = 3});
    return files;
}

TEST(HLSLiveReaderRelease, BFramesAreDecodedInArrivalOrderAndReleasedByTime) {
    REQUIRE_FFMPEG();
    ManualReader m;
    m.segment(bFrameStream().at("seg000.ts"));
    m.segment(bFrameStream().at("seg001.ts"));
    m.tickAt(0);
    ASSERT_EQ(m.log.pictures(), 1u) << "the first picture leaves at the first tick";
    EXPECT_EQ(m.log.pictureTimes[0], 0);
    for (int i = 1; i <= 2 * 240; ++i) m.tickAt(i / 240.0);
    std::lock_guard lock(m.log.mutex);
    const auto& times = m.log.pictureTimes;
    // Two seconds of 29.97 pictures, the last few still inside the decoder.
    EXPECT_GE(times.size(), 55u);
    EXPECT_LE(times.size(), 60u);
    for (size_t i = 1; i < times.size(); ++i) EXPECT_EQ(times[i] - times[i - 1], 3003) << i;
    // Muxed sound comes with the pictures.
    EXPECT_GT(m.log.soundFloats, 48000 * 2 * 18 / 10);
}

TEST(HLSLiveReaderRelease, BrokenSegmentsDoNoHarm) {
    REQUIRE_FFMPEG();
    ManualReader m;
    const auto& whole = bFrameStream().at("seg000.ts");
    m.segment("");
    m.segment(std::string(5000, '\x47'));
    m.segment(whole.substr(0, whole.size() / 2 + 77));  // cut short inside a packet
    m.segment(bFrameStream().at("seg001.ts"));
    const std::string noise = [] {
        std::mt19937 random(7);
        std::string bytes(188 * 200, '\0');
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = i % 188 == 0 ? '\x47' : char(random());
        return bytes;
    }();
    m.segment(noise);
    m.reader->processAudioSegment({reinterpret_cast<const uint8_t*>(noise.data()), noise.size()});
    m.reader->processAudioSegment({reinterpret_cast<const uint8_t*>(noise.data()) + 1, noise.size() - 1});
    for (int i = 0; i <= 3 * 240; ++i) m.tickAt(i / 240.0);
    std::lock_guard lock(m.log.mutex);
    EXPECT_GT(m.log.pictureTimes.size(), 20u);
    for (size_t i = 1; i < m.log.pictureTimes.size(); ++i) EXPECT_GT(m.log.pictureTimes[i], m.log.pictureTimes[i - 1]);
}

TEST(HLSLiveReaderRelease, SeparateSoundIsAwaitedForThreeSeconds) {
    REQUIRE_FFMPEG();
    ManualReader m("http://127.0.0.1:1/a.m3u8");
    m.tickAt(0);
    m.segment(bFrameStream().at("seg000.ts"));
    m.tickAt(0.1);
    m.tickAt(2.9);
    EXPECT_EQ(m.log.pictures(), 0u);
    m.tickAt(3.0);
    EXPECT_EQ(m.log.pictures(), 1u);
    EXPECT_EQ(m.log.soundFloats, 0) << "muxed sound is ignored beside a separate rendition";

    ManualReader withSound("http://127.0.0.1:1/a.m3u8");
    withSound.tickAt(0);
    withSound.segment(bFrameStream().at("seg000.ts"));
    withSound.tickAt(0.5);
    EXPECT_EQ(withSound.log.pictures(), 0u);
    const auto& audio = bFrameStream().at("seg000.ts");
    withSound.reader->processAudioSegment({reinterpret_cast<const uint8_t*>(audio.data()), audio.size()});
    withSound.tickAt(0.6);
    EXPECT_EQ(withSound.log.pictures(), 1u);
    EXPECT_GE(withSound.log.soundFloats, 1920);
}

TEST(HLSLiveReaderRelease, StarvedClockFallsBackToTheLastPicture) {
    REQUIRE_FFMPEG();
    ManualReader m;
    m.segment(bFrameStream().at("seg000.ts"));
    double t = 0;
    for (; t < 10; t += 1 / 240.0) m.tickAt(t);
    const size_t first = m.log.pictures();
    // Ten seconds without pictures; the next segment continues where the first stopped.
    m.segment(bFrameStream().at("seg001.ts"));
    m.tickAt(t);
    m.tickAt(t + 0.07);
    const size_t soon = m.log.pictures() - first;
    EXPECT_GE(soon, 1u);
    EXPECT_LE(soon, 5u) << "the clock did not run ahead while starved";
    for (t += 0.07; t < 12; t += 1 / 240.0) m.tickAt(t);
    std::lock_guard lock(m.log.mutex);
    const auto& times = m.log.pictureTimes;
    for (size_t i = 1; i < times.size(); ++i) EXPECT_GT(times[i], times[i - 1]);
}

TEST(HLSLiveReaderRelease, SoundPlacementAndChunks) {
    REQUIRE_FFMPEG();
    const auto adts = test::makeAudio({.rate = 48000, .channels = 2, .seconds = 1.0, .container = "adts"});
    const auto frames = ADTS::frames(adts, 0);
    ASSERT_GT(frames.size(), 20u);
    const std::span<const ADTS::Frame> all(frames);
    const auto& video = bFrameStream().at("seg000.ts");
    int64_t base = INT64_MAX;
    for (const auto& unit : test::unitsOf({reinterpret_cast<const uint8_t*>(video.data()), video.size()},
                                          MPEGTransportStream::Kind::h264()))
        base = std::min(base, unit.pts);

    // A separate rendition, so the segment's muxed sound stays out of the way.
    ManualReader m("http://127.0.0.1:1/a.m3u8");
    std::vector<std::pair<int64_t, size_t>> released;  // media time, floats
    auto connection = m.reader->connectAudio(
        [&](const std::vector<float>& samples, MediaTime time) { released.push_back({time.value, samples.size()}); });
    m.segment(video);
    const int64_t p = base + 90000;
    m.reader->queueSound(all.subspan(0, 1), base - 20000);   // more than 20 ms before the first picture
    m.reader->queueSound(all.subspan(1, 1), base - 900);     // 200 ms off the running position: own time
    m.reader->queueSound(all.subspan(2, 1), p);              // far off: own time
    m.reader->queueSound(all.subspan(3, 1), p + 1920 + 4500);          // 50 ms off: back to back
    m.reader->queueSound(all.subspan(4, 1), p + 3840 - 4500);          // 50 ms early: back to back
    m.reader->queueSound(all.subspan(5, 1), p + 5760 + 18000);         // 200 ms off: decoder reset, own time
    m.tickAt(0);
    m.tickAt(2);
    // Every 1024-frame AAC frame decodes to 2048 floats: a 1920 chunk and a 128 chunk 1800 later.
    const std::vector<std::pair<int64_t, size_t>> expected{
        {-900, 1920},        {900, 128},
        {90000, 1920},       {91800, 128},
        {91920, 1920},       {93720, 128},
        {93840, 1920},       {95640, 128},
        {95760 + 18000, 1920}, {97560 + 18000, 128},
    };
    EXPECT_EQ(released, expected);
}

}  // namespace
}  // namespace velmorant
