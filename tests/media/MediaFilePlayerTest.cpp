/*
 * Drives a `MediaFilePlayer` over small prepared files and checks the pictures, sound and end
 * signals that come out. Time is a `TestHostClock` which the tests move by hand, so results depend
 * on clock steps rather than on real waiting. A test opens a file, may seek or set an end time,
 * calls `play`, then moves the clock and passes `itemTime` to `advance`, which yields a picture
 * only when a new one is due. Pictures are identified by the number `frameNumber` reads from them,
 * and sound is tallied in a `SoundLog` filled by the player's callbacks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "base/MediaFilePlayer.h"
#include "support/MediaTools.h"
#include "support/PlayerMedia.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using test::frameNumber;

struct SoundLog {
    int prepared = 0;
    double rate = 0;
    int channels = 0;
    int64_t frames = 0;
};

// Both callbacks keep the raw `sound` pointer and the tests move `clock` after opening, so log and
// clock must outlive the returned player. Declare the log before the player, as the sound test
// does. With a null `sound` the callbacks do nothing.
std::unique_ptr<MediaFilePlayer> open(const std::filesystem::path& file, TestHostClock& clock, SoundLog* sound = nullptr) {
    return std::make_unique<MediaFilePlayer>(
        file,
        [sound](double rate, const AVChannelLayout& layout) {
            if (!sound) return;
            ++sound->prepared;
            sound->rate = rate;
            sound->channels = layout.nb_channels;
        },
        [sound](const float* const*, int, int frames) {
            if (sound) sound->frames += frames;
        },
        clock);
}

struct FilePlayer : ::testing::Test {
    void SetUp() override {
        REQUIRE_TOOL("ffmpeg");
        media = test::playerMedia();
        ASSERT_TRUE(media);
    }
    const test::PlayerMedia* media = nullptr;
    TestHostClock clock;
};

TEST_F(FilePlayer, PicturesComeOutAtTheirFrameTimeNeverEarly) {
    struct Case {
        std::filesystem::path file;
        int64_t rateNumerator;  // frames per 1001 s
    };
    for (const Case& c : {Case{media->h264_2997, 30000}, Case{media->h264_5994, 60000}}) {
        auto player = open(c.file, clock);
        ASSERT_EQ(player->status(), MediaFilePlayer::Status::readyToPlay) << player->errorText();
        const int64_t start = clock.now();
        player->play();
        for (int64_t k = 0; k < 100; ++k) {
            // Computed from `k` afresh and multiplied before dividing, so rounding down never adds
            // up over the run: frame 1 at 30000 is due 33,366,666 ns after start. The largest
            // product, 99 * 1001 * 10^9, is about 9.9 * 10^13 and fits in 64 bits.
            const int64_t due = start + k * 1001 * 1'000'000'000 / c.rateNumerator;
            // Frame 0 is due at the moment of `play`, so stepping half a millisecond before it
            // would set the clock back past the start.
            if (k > 0) {
                clock.set(due - 500'000);
                EXPECT_FALSE(player->advance(player->itemTime())) << c.file << " frame " << k << " came early";
            }
            clock.set(due + 500'000);
            auto picture = player->advance(player->itemTime());
            ASSERT_TRUE(picture) << c.file << " frame " << k;
            // The expected number wraps at 64, so frame 70 must read as 6.
            EXPECT_EQ(frameNumber(*picture->buffer), k % 64) << c.file;
            EXPECT_NEAR(picture->displayTime, double(k) * 1001 / double(c.rateNumerator), 1e-4);
        }
    }
}

TEST_F(FilePlayer, SeeksAreExact) {
    struct Case {
        std::filesystem::path file;
        double target;
        // The frame whose span holds the target, rounded down: 4.0 * 30000 / 1001 = 119.88 gives
        // 119, and 2.5 * 60000 / 1001 = 149.85 gives 149.
        int frame;  // the picture on screen at the target
    };
    for (const Case& c : {Case{media->h264_2997, 4.0, 119}, Case{media->h264_5994, 2.5, 149},
                          Case{media->prores, 1.0, 29}, Case{media->h264_2997, 0.0, 0}}) {
        auto player = open(c.file, clock);
        ASSERT_TRUE(player->seek(c.target));
        // Nothing is played and the clock stands still, so the item time must equal the target
        // itself, not the start of the frame that covers it.
        EXPECT_DOUBLE_EQ(player->itemTime(), c.target);
        auto picture = player->advance(player->itemTime());
        ASSERT_TRUE(picture) << c.file << " at " << c.target;
        EXPECT_EQ(frameNumber(*picture->buffer), c.frame % 64) << c.file << " at " << c.target;
    }
}

TEST_F(FilePlayer, AnEndTimeStopsPlaybackOnItsLastPicture) {
    auto player = open(media->h264_2997, clock);
    player->setEndTime(1.0);
    player->play();
    int last = -1;
    // 240 ticks of 1/120 s make about 2 s, twice the end time, so a picture past the end would
    // have time to show up in `last`.
    for (int tick = 0; tick < 240; ++tick) {
        clock.advance(1'000'000'000 / 120);
        if (auto picture = player->advance(player->itemTime())) last = frameNumber(*picture->buffer);
    }
    EXPECT_EQ(last, 29);  // 29 / 29.97 < 1.0 s ≤ 30 / 29.97
    // Taking the end signal clears it, so the second call must return false.
    EXPECT_TRUE(player->takeEnded());
    EXPECT_FALSE(player->takeEnded());
    EXPECT_EQ(player->rate(), 0);
    EXPECT_DOUBLE_EQ(player->itemTime(), 1.0);
}

TEST_F(FilePlayer, SoundIsAnnouncedThenDeliveredWithoutGaps) {
    SoundLog sound;
    auto player = open(media->h264_2997, clock, &sound);
    player->play();
    for (int tick = 0; tick < 5 * 120; ++tick) {
        clock.advance(1'000'000'000 / 120);
        player->advance(player->itemTime());
    }
    EXPECT_EQ(sound.prepared, 1);
    EXPECT_EQ(sound.rate, 44100);
    EXPECT_EQ(sound.channels, 6);
    // 600 ticks make about 5 s, or 220,500 sample frames per channel; 1024 frames of slack allow
    // for delivery in blocks.
    EXPECT_NEAR(double(sound.frames), 5 * 44100.0, 1024);
}

TEST_F(FilePlayer, DamagedFilesFailOrEndCleanly) {
    test::TemporaryFolder folder;
    auto write = [&](const std::string& name, const std::string& bytes) {
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // file before the path is handed out.
        std::ofstream(folder.path() / name, std::ios::binary) << bytes;
        return folder.path() / name;
    };
    auto head = [](const std::filesystem::path& file, double fraction) {
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        return bytes.substr(0, size_t(double(bytes.size()) * fraction));
    };
    // Made with the index first, then cut inside the media data.
    const auto fastStart = folder.path() / "faststart.mp4";
    test::ffmpeg({"-i", media->h264_2997.string(), "-c", "copy", "-movflags", "+faststart", fastStart.string()});

    EXPECT_EQ(open(write("empty.mp4", ""), clock)->status(), MediaFilePlayer::Status::failed);
    auto noIndex = open(write("no-moov.mp4", head(media->h264_2997, 0.5)), clock);
    EXPECT_EQ(noIndex->status(), MediaFilePlayer::Status::failed);
    EXPECT_FALSE(noIndex->errorText().empty());

    // A sound file whose data chunk claims 4 GiB, and a movie cut halfway: what is there plays,
    // then the entry ends.
    std::string wav = head(media->wav, 1.0);
    const size_t data = wav.find("data");
    ASSERT_NE(data, std::string::npos);
    // The four bytes after the `data` tag hold the chunk length; all ones reads as 4,294,967,295,
    // far more than the file holds.
    wav.replace(data + 4, 4, std::string(4, '\xff'));
    for (const auto& file : {write("huge.wav", wav), write("cut.mp4", head(fastStart, 0.5))}) {
        auto player = open(file, clock);
        ASSERT_EQ(player->status(), MediaFilePlayer::Status::readyToPlay) << file;
        player->play();
        bool ended = false;
        // 12 s is the upper limit for reaching the end. `takeEnded` reports it once, so the result
        // is kept in `ended`, which also stops the loop.
        for (int tick = 0; tick < 12 * 120 && !ended; ++tick) {
            clock.advance(1'000'000'000 / 120);
            player->advance(player->itemTime());
            ended = player->takeEnded();
        }
        EXPECT_TRUE(ended) << file;
    }
}

TEST_F(FilePlayer, OddSizedPicturesConvert) {
    auto player = open(media->odd, clock);
    player->play();
    auto picture = player->advance(player->itemTime());
    ASSERT_TRUE(picture);
    // Both sides are odd, and the size must come through without being rounded to an even number.
    EXPECT_EQ(picture->buffer->width(), 1921);
    EXPECT_EQ(picture->buffer->height(), 1081);
    EXPECT_EQ(frameNumber(*picture->buffer), 0);
}

}  // namespace
}  // namespace velmorant
