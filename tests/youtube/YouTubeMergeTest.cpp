/*
 * Joins separately made video and audio files with YouTubeImporter::merge and inspects the result
 * from outside. The successful joins are probed for length, start, codec tag and rotation, and the
 * raw file is walked to see the order of its boxes. The other tests feed unusable inputs or a stop
 * request and require the right exception and no output file. Inputs are generated into the
 * fixture's temporary folder, so each test builds its own before merging.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "MediaFixtures.h"
#include "support/TestSupport.h"
#include "base/Cancellation.h"
#include "youtube/YouTubeImporter.h"

using namespace velmorant;
using test::probe;

namespace {

// The -1 values mark a stream that was not found or a field the probe did not report, so a missing
// stream fails the length checks instead of passing as zero.
struct StreamFacts {
    double duration = -1, start = -1;
    std::string tag;
    int rotation = 0;
};

// Only the first stream of the type is read. Durations and start times arrive as strings in the
// probe's JSON, hence the string defaults and the conversion by stod.
StreamFacts facts(const nlohmann::json& info, const std::string& type) {
    StreamFacts out;
    if (!info.is_object() || !info.contains("streams")) return out;
    for (const auto& s : info["streams"]) {
        if (s.value("codec_type", "") != type) continue;
        out.duration = std::stod(s.value("duration", "-1"));
        out.start = std::stod(s.value("start_time", "-1"));
        out.tag = s.value("codec_tag_string", "");
        if (s.contains("side_data_list"))
            for (const auto& d : s["side_data_list"])
                if (d.contains("rotation")) out.rotation = d["rotation"].get<int>();
        break;
    }
    return out;
}

/// The four-character names of the file's top-level boxes, in order.
std::vector<std::string> topLevelBoxes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> names;
    uint64_t at = 0;
    const uint64_t size = std::filesystem::file_size(path);
    while (at + 8 <= size) {
        unsigned char head[16];
        in.seekg(int64_t(at));
        in.read(reinterpret_cast<char*>(head), 8);
        // The size is big-endian and includes the header itself: bytes 00 00 00 18 mean 24, so the
        // next box begins 24 bytes after this one.
        uint64_t length = (uint64_t(head[0]) << 24) | (head[1] << 16) | (head[2] << 8) | head[3];
        names.emplace_back(reinterpret_cast<char*>(head) + 4, 4);
        // In the MP4 format a size of 1 means that the real size follows the name as a 64-bit
        // number, which a large mdat may need.
        if (length == 1) {
            in.read(reinterpret_cast<char*>(head + 8), 8);
            length = 0;
            for (int i = 8; i < 16; ++i) length = (length << 8) | head[i];
        }
        // A size below the 8-byte header would stop the walk from advancing properly, and 0, which
        // means "up to the end of the file", would loop forever. The box's name is already
        // recorded by then.
        if (length < 8) break;
        at += length;
    }
    return names;
}

class YouTubeMerge : public ::testing::Test {
protected:
    test::TemporaryFolder folder;
    std::filesystem::path path(const std::string& name) const { return folder.path() / name; }
};

}  // namespace

TEST_F(YouTubeMerge, BothStreamsEndWithTheShorterAtBothRatesAndStartAtZero) {
    // The rows let each stream be the shorter one at both frame rates, some with a late start in
    // one input. The frame field is the length of one frame in seconds and serves as the tolerance
    // for video.
    struct Case {
        std::string rate;
        double frame;
        double video, audio, videoOffset, audioOffset;
    };
    const Case cases[] = {
        {"30000/1001", 1001.0 / 30000, 6.0, 6.2, 0, 0},
        {"30000/1001", 1001.0 / 30000, 6.2, 6.0, 2, 0},
        {"60000/1001", 1001.0 / 60000, 6.2, 6.0, 0, 1.5},
        {"60000/1001", 1001.0 / 60000, 6.0, 6.2, 2, 0},
    };
    // One AAC packet holds 1024 samples, about 21.3 ms at 48 kHz. Audio can only be cut at
    // packets, so its checks allow that much.
    const double audioPacket = 1024.0 / 48000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate + " video " + std::to_string(c.video) + " audio " + std::to_string(c.audio));
        ASSERT_TRUE(test::makeVideo(path("v.mp4"), {c.rate, c.video, 90, c.videoOffset}));
        ASSERT_TRUE(test::makeAudio(path("a.m4a"), c.audio, c.audioOffset));
        const auto out = path("out.mp4");
        // Every row writes the same name, so the previous result is removed lest it be probed in
        // place of a new one.
        std::filesystem::remove(out);
        YouTubeImporter::merge(path("v.mp4"), path("a.m4a"), out);
        const auto info = probe(out);
        const auto video = facts(info, "video"), audio = facts(info, "audio");
        // The inputs' own lengths (AAC rounds to whole packets).
        const double shorter = std::min(facts(probe(path("v.mp4")), "video").duration,
                                        facts(probe(path("a.m4a")), "audio").duration);
        // Checks the generated inputs first: if they missed their intended lengths, the
        // comparisons below would prove little.
        EXPECT_NEAR(shorter, std::min(c.video, c.audio), audioPacket + c.frame);
        EXPECT_NEAR(video.duration, shorter, c.frame + 1e-3);
        EXPECT_NEAR(audio.duration, shorter, audioPacket + 1e-3);
        // Inputs that begin 1.5 or 2 seconds late must still give an output starting at zero,
        // within one frame or packet.
        EXPECT_NEAR(video.start, 0, c.frame);
        EXPECT_NEAR(audio.start, 0, audioPacket);
        EXPECT_EQ(video.tag, "avc1");
        EXPECT_EQ(audio.tag, "mp4a");
        // The absolute value is taken because the same quarter turn may be reported as 90 or -90.
        EXPECT_EQ(std::abs(video.rotation), 90);
        const auto boxes = topLevelBoxes(out);
        const auto moov = std::find(boxes.begin(), boxes.end(), "moov"), mdat = std::find(boxes.begin(), boxes.end(), "mdat");
        ASSERT_NE(moov, boxes.end());
        ASSERT_NE(mdat, boxes.end());
        // With the index (moov) ahead of the media data (mdat), a player can start before it has
        // read the whole file. The two assertions above keep this from comparing end iterators.
        EXPECT_LT(moov - boxes.begin(), mdat - boxes.begin());
    }
}

TEST_F(YouTubeMerge, UnusableInputsFailWithTheirReasonAndLeaveNoOutput) {
    ASSERT_TRUE(test::makeVideo(path("v.mp4"), {"30000/1001", 1.0}));
    ASSERT_TRUE(test::makeAudio(path("a.m4a"), 1.0));
    test::writeText(path("page.mp4"), "<html>not a movie</html>");
    // An MP4 cut off before its index.
    {
        const auto whole = test::readText(path("v.mp4"));
        test::writeText(path("cut.mp4"), whole.substr(0, 64));
    }
    struct Case {
        const char* video;
        const char* audio;
        std::optional<std::string> detail;  // absent: any text
    };
    // The first two rows swap in a file of the wrong kind and have a fixed reason. The others fail
    // while being opened or read, where only some non-empty text is required.
    const Case cases[] = {
        {"v.mp4", "v.mp4", "the download has no audio"},
        {"a.m4a", "a.m4a", "the download has no video"},
        {"page.mp4", "a.m4a", std::nullopt},
        {"v.mp4", "cut.mp4", std::nullopt},
        {"v.mp4", "missing.m4a", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.video) + " + " + c.audio);
        try {
            YouTubeImporter::merge(path(c.video), path(c.audio), path("out.mp4"));
            ADD_FAILURE() << "merged";
        } catch (const YouTubeImportFailure& failure) {
            EXPECT_EQ(failure.kind(), YouTubeImportFailure::Kind::mergeFailed);
            if (c.detail) EXPECT_EQ(failure.detail(), *c.detail);
            EXPECT_FALSE(failure.detail().empty());
            EXPECT_TRUE(failure.errorDescription().starts_with("The video and its audio could not be combined: "));
        }
        EXPECT_FALSE(std::filesystem::exists(path("out.mp4")));
    }
}

TEST_F(YouTubeMerge, AStopRequestEndsTheJoinWithACancellation) {
    ASSERT_TRUE(test::makeVideo(path("v.mp4"), {"30000/1001", 1.0}));
    ASSERT_TRUE(test::makeAudio(path("a.m4a"), 1.0));
    std::stop_source stop;
    // The stop is requested before the merge begins, so the outcome does not depend on timing. It
    // must surface as CancellationError, not as a mergeFailed import failure.
    stop.request_stop();
    EXPECT_THROW(YouTubeImporter::merge(path("v.mp4"), path("a.m4a"), path("out.mp4"), stop.get_token()),
                 CancellationError);
    EXPECT_FALSE(std::filesystem::exists(path("out.mp4")));
}
