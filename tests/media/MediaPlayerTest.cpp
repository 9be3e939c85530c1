/*
 * Plays playlists of movies, stills and sound through a MediaPlayer and checks status, pictures,
 * audio and log lines. Most tests register assets with a harness, send a transport command,
 * advance time with step() or run() and then look at what the output collected. The test movies
 * carry a number in each picture, counted modulo 64, so seeks and trims can be checked to the
 * picture. Output and call counts add up over a test, so a new part clears the output or takes a
 * fresh harness. The last test leaves the harness out and runs on the real timer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>

#include "media/MediaPlayer.h"
#include "support/MediaTools.h"
#include "support/PlayerHarness.h"
#include "support/PlayerMedia.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using test::assetFor;
using test::frameNumber;
using test::PlayerHarness;

struct Player : ::testing::Test {
    void SetUp() override {
        REQUIRE_TOOL("ffmpeg");
        media = test::playerMedia();
        // A fatal failure in SetUp keeps the test body from running, so the tests use media
        // without checking it again.
        ASSERT_TRUE(media);
    }
    // Hands the asset back so that a test can register and keep it in one expression; playlists
    // refer to it by id only.
    MediaAsset add(const MediaAsset& asset) {
        h.addAsset(asset);
        return asset;
    }
    // The stills share one PNG; the length comes from the asset, since a picture has none of its
    // own.
    MediaAsset still(double seconds, std::string name = "Still") {
        return add(assetFor(media->png, MediaKind::image, seconds, std::move(name)));
    }
    // The path lies in the temporary folder and is never created, so the entry fails when the
    // player looks for the file.
    MediaAsset missing(std::string name) {
        return add(assetFor(folder.path() / (name + ".mov"), MediaKind::video, 5, name));
    }
    static MediaPlaylist playlist(const std::vector<MediaAsset>& assets, std::string name = "Show") {
        MediaPlaylist p;
        p.name = std::move(name);
        for (const auto& a : assets) p.append(a.id);
        return p;
    }
    // Counts exact matches of the whole line, so a change of wording in the player makes the count
    // 0.
    int logLines(const std::string& text) {
        const auto messages = log.messages();
        return int(std::count(messages.begin(), messages.end(), text));
    }
    // Only the numbered test movies are 64 wide. Pictures of another width, such as the 1920-wide
    // background for sound, carry no number and are left out.
    std::vector<int> shownNumbers() {
        std::vector<int> out;
        for (const auto& f : h.output->frames())
            if (f.pixelBuffer->width() == 64) out.push_back(frameNumber(*f.pixelBuffer));
        return out;
    }
    const test::PlayerMedia* media = nullptr;
    // Members are destroyed in reverse order: the harness with its player goes first, while the
    // log capture and the folder still exist.
    test::TemporaryFolder folder;
    test::LogCapture log;
    PlayerHarness h;
};

TEST_F(Player, StartIndexIsClampedAndAnEmptyPlaylistEndsAtOnce) {
    const auto a = still(10), b = still(10), c = still(10);
    h.player->play(playlist({a, b, c}), 7);
    // Start index 7 in a list of three is clamped to the last entry, index 2.
    EXPECT_EQ(h.status().itemIndex, 2);
    EXPECT_TRUE(h.status().isPlaying);

    const MediaPlaylist empty = playlist({});
    h.player->play(empty, 0);
    const auto s = h.status();
    EXPECT_TRUE(s.ended);
    EXPECT_FALSE(s.isPlaying);
    ASSERT_EQ(h.endedCount(), 1);
    EXPECT_EQ(h.ended[0], empty.id);
    // An ended player must leave no tick source running.
    EXPECT_EQ(h.ticks->running(), 0);
}

TEST_F(Player, InPointsAreClampedAndOverridesTrimTheFile) {
    const auto longAsset = add(assetFor(media->h264_2997, MediaKind::video, 20));
    MediaPlaylist p = playlist({longAsset});
    // An in point of 30 s lies beyond the 20 s asset and is pulled back to 0.1 s before its end,
    // 19.9 s.
    p.items[0].inPoint = 30;
    h.player->cue(p, 0, 0, false, true, nullptr);
    // Written as a subtraction because 20 - 19.9 in doubles is not close enough to 0.1 for this
    // check.
    EXPECT_DOUBLE_EQ(h.status().duration, 20 - 19.9);

    // In at 2 s for 3 s: file time 2 to 5 s plays, then the playlist ends.
    const auto movie = add(assetFor(media->h264_2997, MediaKind::video, 8));
    MediaPlaylist trimmed = playlist({movie});
    trimmed.items[0].inPoint = 2;
    trimmed.items[0].durationOverride = 3;
    // Drops what the cue above may have shown, so that shown.front() belongs to the trimmed movie.
    h.output->clear();
    h.player->play(trimmed, 0);
    EXPECT_DOUBLE_EQ(h.status().duration, 3);
    // Half a second more than the 3 s entry, so its end falls inside the run.
    h.run(3.5);
    const auto shown = shownNumbers();
    ASSERT_FALSE(shown.empty());
    // Picture 59 is on screen at 2 s (2 × 29.97 = 59.94); the first tick after the seek comes
    // 1/120 s later, when picture 60 (2.002 s) may already be due.
    EXPECT_GE(shown.front(), 59);
    EXPECT_LE(shown.front(), 60);
    // 149 % 64 is 21. Picture 150 would be due at 5.005 s, just after the cut.
    EXPECT_EQ(shown.back(), 149 % 64);   // 149 / 29.97 = 4.97 s, the last before 5 s
    EXPECT_TRUE(h.status().ended);
    EXPECT_EQ(logLines("Media: playlist Show ended"), 1);
}

TEST_F(Player, ACueSeeksExactlyAndReportsItsFirstPicture) {
    const auto movie = add(assetFor(media->h264_2997, MediaKind::video, 8));
    MediaPlaylist p = playlist({movie});
    p.items[0].inPoint = 2;
    int firstFrames = 0;
    // The offset counts from the in point: 2 + 4 makes file time 6 s, while the status reports 4.
    // The first flag starts playback, the second allows unplayable entries to be skipped.
    h.player->cue(p, 0, 4, true, true, [&] { ++firstFrames; });
    EXPECT_DOUBLE_EQ(h.status().position, 4);
    EXPECT_TRUE(h.output->frames().empty());
    h.step();  // the seek is issued; its completion follows the tick
    EXPECT_TRUE(h.output->frames().empty());
    EXPECT_EQ(firstFrames, 0);
    h.step();
    ASSERT_EQ(shownNumbers().size(), 1u);
    // As numbers modulo 64 these are 51 and 52.
    EXPECT_GE(shownNumbers()[0], 179 % 64);  // 6 s × 29.97 = 179.8, one tick later 180 is due
    EXPECT_LE(shownNumbers()[0], 180 % 64);
    EXPECT_EQ(firstFrames, 1);
    h.run(1);
    // The callback belongs to the first picture only; a second of further pictures must not call
    // it again.
    EXPECT_EQ(firstFrames, 1);
    // Position 4 plus the second just played.
    EXPECT_NEAR(h.player->statusAndSeconds().second, 5, 0.05);
}

// Both entries last 1 s, so the seconds played tell which entry is due. With loop-all, 5.5 s is
// half-way through the sixth entry, which is index 1.
TEST_F(Player, TheEndOfAnEntryFollowsLoopAutoAdvanceAndLoopAll) {
    struct Case {
        bool loop, autoAdvance, loopAll;
        double after;           // seconds played
        int index;              // entry then
        bool playing, ended;
        int endedCalls;
    };
    const std::vector<Case> cases = {
        {true, true, false, 5.5, 0, true, false, 0},    // the first entry plays again and again
        {false, true, false, 2.5, 1, false, true, 1},   // torn down after the last
        {false, true, true, 5.5, 1, true, false, 0},    // 0, 1, 0, 1, 0, 1: never ends
        {false, false, false, 1.5, 0, false, false, 0}, // holds on the first entry
        {false, false, true, 1.5, 0, false, false, 0},
    };
    for (const Case& c : cases) {
        // A fresh harness per case starts the status and the count of ended calls from zero.
        PlayerHarness local;
        h.player->shutdown();
        const auto a = assetFor(media->png, MediaKind::image, 1, "A"), b = assetFor(media->png, MediaKind::image, 1, "B");
        local.addAsset(a);
        local.addAsset(b);
        MediaPlaylist p = playlist({a, b}, "Loops");
        p.items[0].loop = c.loop;
        p.autoAdvance = c.autoAdvance;
        p.loopAll = c.loopAll;
        test::LogCapture lines;
        // The capture made just above is in place first, so the ended line is counted for this
        // case alone.
        local.player->play(p, 0);
        local.run(c.after);
        const auto s = local.status();
        const std::string label = ::testing::PrintToString(std::vector<bool>{c.loop, c.autoAdvance, c.loopAll});
        EXPECT_EQ(s.itemIndex, c.index) << label;
        EXPECT_EQ(s.isPlaying, c.playing) << label;
        EXPECT_EQ(s.ended, c.ended) << label;
        EXPECT_EQ(local.endedCount(), c.endedCalls) << label;
        const auto messages = lines.messages();
        EXPECT_EQ(std::count(messages.begin(), messages.end(), "Media: playlist Loops ended"), c.endedCalls) << label;
        if (!c.autoAdvance) {
            // Held entries move on with next(); the last one then ends the playlist (loop-all off).
            local.player->next();
            EXPECT_EQ(local.status().itemIndex, 1);
            EXPECT_TRUE(local.status().isPlaying);
            local.run(1.5);
            EXPECT_FALSE(local.status().isPlaying) << label;
            // With loop-all on there is still an entry to follow, so without auto-advance the last
            // one is held like any other: it stops, but the playlist does not end.
            EXPECT_EQ(local.status().ended, !c.loopAll) << label;
            EXPECT_EQ(local.endedCount(), c.loopAll ? 0 : 1) << label;
        }
    }
}

TEST_F(Player, UnplayableEntriesAreSkippedWithoutCyclingForEver) {
    MediaPlaylist p = playlist({missing("One"), missing("Two"), missing("Three")}, "Lost");
    // Loop-all would send the player round for ever. It has to stop after one full round without a
    // playable entry, which the single log line per item confirms.
    p.loopAll = true;
    h.player->play(p, 0);
    h.run(0.5);
    const auto s = h.status();
    EXPECT_TRUE(s.ended);
    EXPECT_TRUE(s.unplayable);
    EXPECT_EQ(h.endedCount(), 1);
    EXPECT_EQ(logLines("Media: skipping item 1: One is missing"), 1);
    EXPECT_EQ(logLines("Media: skipping item 2: Two is missing"), 1);
    EXPECT_EQ(logLines("Media: skipping item 3: Three is missing"), 1);
    EXPECT_EQ(logLines("Media: no playable items in Lost; stopping"), 1);
    EXPECT_EQ(h.ticks->running(), 0);

    // A cue that must not skip stops on the entry and never reports a first picture.
    bool called = false;
    // The second entry is playable, so an index that stays at 0 shows that the player did not move
    // on.
    h.player->cue(playlist({missing("Gone"), still(10)}), 0, 0, true, false, [&] { called = true; });
    h.run(0.2);
    EXPECT_TRUE(h.status().unplayable);
    EXPECT_EQ(h.status().itemIndex, 0);
    EXPECT_FALSE(called);
    EXPECT_EQ(logLines("Media: item 1 cannot be played: Gone is missing"), 1);
}

TEST_F(Player, BadFilesAreSkippedAndTheNextEntryPlays) {
    auto write = [&](const std::string& name, const std::string& bytes) {
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is complete when the path is returned.
        std::ofstream(folder.path() / name, std::ios::binary) << bytes;
        return folder.path() / name;
    };
    const auto fakePng = add(assetFor(write("fake.png", "not a picture"), MediaKind::image, 1, "Fake"));
    const auto empty = add(assetFor(write("empty.mp4", ""), MediaKind::video, 1, "Empty"));
    std::ifstream in(media->h264_2997, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // Half of the bytes make a file that begins like a movie and then breaks off.
    const auto noIndex = add(assetFor(write("cut.mp4", bytes.substr(0, bytes.size() / 2)), MediaKind::video, 8, "Cut"));
    const auto deleted = add(assetFor(write("deleted.mp4", bytes), MediaKind::video, 8, "Deleted"));
    const auto odd = add(assetFor(media->odd, MediaKind::video, 1, "Odd"));
    const auto good = still(1, "Good");

    h.player->play(playlist({fakePng, empty, noIndex, deleted, odd, good}), 0);
    // Removed only after play(), so the file still existed when playback began. The player must
    // notice the loss when the entry's turn comes.
    std::filesystem::remove(deleted.url);
    h.run(0.1);
    EXPECT_EQ(logLines("Media: skipping item 1: image Fake cannot be read"), 1);
    // Skipping must leave one running tick source, not one for each entry tried.
    EXPECT_EQ(h.ticks->running(), 1);
    // Long enough for the two entries that do play, Odd and Good, at 1 s each.
    h.run(2.5);
    EXPECT_EQ(logLines("Media: skipping item 4: Deleted is missing"), 1);
    for (const auto& f : h.output->frames()) ASSERT_TRUE(f.pixelBuffer);
    const auto frames = h.output->frames();
    // The odd width of 1921 reaches the output unchanged; only stills are made even.
    EXPECT_TRUE(std::any_of(frames.begin(), frames.end(), [](const auto& f) { return f.format.width == 1921; }));
    EXPECT_TRUE(h.status().ended);
    // The list ended normally after a playable entry, so the flag for a list without any must stay
    // off.
    EXPECT_FALSE(h.status().unplayable);
    EXPECT_EQ(h.status().assetName, "Good");
}

TEST_F(Player, OnlyTheLatestQueuedSeekRuns) {
    const auto movie = add(assetFor(media->h264_5994, MediaKind::video, 3));
    h.player->cue(playlist({movie}), 0, 0, false, true, nullptr);
    // Two ticks finish the cue's own seek, so that it is not among the reports collected below.
    h.step(2);
    // Hold the queue inside the first seek's report while a drag queues 199 more.
    std::mutex gate;
    std::unique_lock held(gate);
    std::atomic<bool> blocked{false};
    std::vector<double> reported;
    Connection watch = h.player->connectStatusChange([&](const MediaPlayerStatus& s) {
        // Only the first report finds the flag unset and waits for the gate. The lock lives just
        // for this if statement, so it is released before the position is stored.
        if (!blocked.exchange(true)) std::lock_guard wait(gate);
        reported.push_back(s.position);
    });
    h.player->seek(0.01);
    // Without this wait the second seek could replace the first before it ran, and 0.01 would
    // never be reported.
    ASSERT_TRUE(test::waitFor([&] { return blocked.load(); }));
    for (int i = 2; i <= 200; ++i) h.player->seek(i * 0.01);
    // Must come before drain(), which would otherwise wait for a queue that is itself held at the
    // gate.
    held.unlock();
    h.player->drain();
    // Disconnected before reported is read, so that no later report can write to it.
    watch.disconnect();
    EXPECT_EQ(reported, (std::vector<double>{0.01, 2.0})) << "only the first and the last seek ran";
    h.step(2);
    // Allows an error of one picture at 59.94 per second.
    EXPECT_NEAR(h.player->statusAndSeconds().second, 2.0, 1 / 59.94);
}

TEST_F(Player, StillPicturesAreScaledToFitTruncatedAndEven) {
    struct Case {
        int width, height;
        int expectedWidth, expectedHeight;
    };
    // 3842 × 900 scales to 3840 × 899.53…: truncated to 899, then even.
    for (const Case c : {Case{3842, 900, 3840, 898}, Case{64, 48, 64, 48}, Case{5, 1, 4, 2}, Case{1001, 3, 1000, 2}}) {
        const auto file = folder.path() / ("still-" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".png");
        // RGB throughout, so that odd sizes are kept as they are.
        test::ffmpeg({"-f", "lavfi", "-i",
                      "color=c=red:s=" + std::to_string(c.width) + "x" + std::to_string(c.height) + ",format=rgb24",
                      "-frames:v", "1", file.string()});
        // Confirms that the odd width survived the encoding; otherwise the case would start from
        // an even picture and show nothing.
        ASSERT_EQ(test::ffprobe(file)["streams"][0]["width"], c.width);
        const auto picture = MediaPlayer::picture(file);
        ASSERT_TRUE(picture) << c.width << " x " << c.height;
        EXPECT_EQ(picture->first->width(), c.expectedWidth) << c.width << " x " << c.height;
        EXPECT_EQ(picture->first->height(), c.expectedHeight) << c.width << " x " << c.height;
        EXPECT_EQ(picture->second.width, c.expectedWidth);
        EXPECT_EQ(picture->second.height, c.expectedHeight);
        EXPECT_EQ(picture->second.frameRate, FrameRate(1, 30));
    }
}

TEST_F(Player, StillsKeepTheirTimeAcrossPausesAndSeeks) {
    h.player->play(playlist({still(10)}), 0);
    h.run(3);
    h.player->pause();
    // Five seconds of pause must not count: position stays at 3, although 8 s have gone by.
    h.run(5);
    EXPECT_FALSE(h.status().ended);
    EXPECT_NEAR(h.status().position, 3, 0.01);
    h.player->play();
    // 3 + 6.9 = 9.9 s of the 10 s still have been played; the next 0.2 s cross the end.
    h.run(6.9);
    EXPECT_FALSE(h.status().ended);
    h.run(0.2);
    EXPECT_TRUE(h.status().ended);

    h.player->play(playlist({still(10)}), 0);
    h.step();
    // A seek beyond the 10 s length is accepted, and the next tick ends the entry.
    h.player->seek(12);
    h.step();
    EXPECT_TRUE(h.status().ended);
}

TEST_F(Player, StillsAndSoundPicturesAreResentOnProgramOnly) {
    struct Case {
        bool preview;
        bool sound;
        SoundBackground background;
        size_t pictures;  // sent in the first second
    };
    // A preview sends its picture once. The program repeats it, for sound as well as for stills.
    // With lastPicture the sound entry sends no picture of its own.
    const std::vector<Case> cases = {
        {false, false, SoundBackground::black(), 10},  // at load, then every 12th tick
        {true, false, SoundBackground::black(), 1},
        {false, true, SoundBackground::black(), 10},
        {true, true, SoundBackground::black(), 1},
        {false, true, SoundBackground::lastPicture(), 0},
    };
    for (const Case& c : cases) {
        h.player->shutdown();
        PlayerHarness local(c.preview);
        const auto asset = c.sound ? assetFor(media->wav, MediaKind::audio, 2) : assetFor(media->png, MediaKind::image, 5);
        local.addAsset(asset);
        local.player->setSoundBackground(c.background);
        local.player->play(playlist({asset}), 0);
        // One tick short of a second: 119 ticks contain nine multiples of 12, from 12 to 108,
        // which with the picture at load makes 10. Tick 120 would add an eleventh.
        local.step(int(MediaPlayer::ticksPerSecond) - 1);
        const auto frames = local.output->frames();
        EXPECT_EQ(frames.size(), c.pictures) << "preview " << c.preview << " sound " << c.sound;
        // The lastPicture case sends nothing, so frames[0] may be read only after this check.
        if (c.sound && !frames.empty()) {
            EXPECT_EQ(frames[0].format.width, 1920);
            EXPECT_EQ(frames[0].pixelBuffer->data()[3], 255);
        }
    }
}

TEST_F(Player, TransportAndPlaylistEdits) {
    const auto a = still(10, "A"), b = still(10, "B"), c = still(10, "C");
    MediaPlaylist p = playlist({a, b, c});
    h.player->play(p, 0);
    // Set away from the defaults, so that the reset by stop() can be seen at the end.
    h.player->setVolume(0.3f);
    h.player->setMuted(true);

    h.player->previous();
    // Going back from the first entry wraps round to the last.
    EXPECT_EQ(h.status().itemIndex, 2);
    EXPECT_TRUE(h.status().isPlaying);

    // The playing entry moves to the front: followed without a reload.
    MediaPlaylist moved = p;
    // Turns A, B, C into C, A, B. C is playing, so its index goes from 2 to 0.
    std::rotate(moved.items.begin(), moved.items.begin() + 2, moved.items.end());
    const int before = h.statusCount();
    h.player->playlistDidChange(moved);
    EXPECT_EQ(h.status().itemIndex, 0);
    EXPECT_EQ(h.status().assetName, "C");
    // One report for the new index; a reload would have sent more.
    EXPECT_EQ(h.statusCount(), before + 1);
    MediaPlaylist other = moved;
    // An edit of a playlist with another id does not concern the player and must cause no report.
    other.id = Uuid::random();
    h.player->playlistDidChange(other);
    EXPECT_EQ(h.statusCount(), before + 1);
    // Removed: the index is clamped, the entry plays on.
    MediaPlaylist removed = moved;
    // Leaves A and B. C is no longer in the list, yet goes on playing with its index held at 0.
    removed.items.erase(removed.items.begin());
    h.player->playlistDidChange(removed);
    h.step();
    EXPECT_EQ(h.status().assetName, "C");
    EXPECT_EQ(h.status().itemIndex, 0);
    h.player->next();
    // next() counts from the clamped index 0 to 1, which is B; A is passed over.
    EXPECT_EQ(h.status().assetName, "B");

    const int beforeLoop = h.statusCount();
    h.player->setLoopAll(false);
    EXPECT_EQ(h.statusCount(), beforeLoop);
    h.player->next();
    // B is the last entry and loop-all is now off, so next() ends the playlist.
    EXPECT_TRUE(h.status().ended);
    h.player->setLoopAll(true);
    // With loop-all on again there is an entry to go to, so the ended state is withdrawn.
    EXPECT_FALSE(h.status().ended);

    bool then = false;
    h.player->stop([&] { then = true; });
    // The callback of stop() runs on the player's queue; the drain makes sure it has run before
    // the flag is read.
    h.player->drain();
    EXPECT_TRUE(then);
    EXPECT_EQ(h.status(), MediaPlayerStatus{});
    // stop() also brings the volume back from 0.3 to the default.
    EXPECT_EQ(h.status().volume, 1.0f);
    EXPECT_EQ(h.ticks->running(), 0);
}

TEST_F(Player, APlaylistOfMoviesStillsAndSoundPlaysThroughTheBus) {
    MediaAsset mp4 = add(assetFor(media->h264_2997, MediaKind::video, 8, "Movie"));
    MediaAsset mov = add(assetFor(media->prores, MediaKind::video, 2, "ProRes"));
    MediaAsset png = still(1, "Still");
    MediaAsset wav = add(assetFor(media->wav, MediaKind::audio, 2, "Tone"));
    MediaPlaylist p = playlist({mp4, mov, png, wav});
    // Cuts the 8 s movie to 3 s, so the four entries last 3, 2, 1 and 2 s.
    p.items[0].durationOverride = 3;

    h.player->play(p, 0);
    h.run(3.0);
    // Movie: 3 s at 29.97 are pictures 0 … 89 in order.
    auto numbers = shownNumbers();
    // 3 s hold 89.9 pictures; the last one may fall on either side of the cut, so just the first
    // 89 are required.
    ASSERT_GE(numbers.size(), 89u);
    for (size_t i = 0; i < 89; ++i) ASSERT_EQ(numbers[i], int(i % 64)) << i;
    // 5.1 at 44.1 kHz arrives as 48 kHz stereo: 48,000 frames per second played.
    EXPECT_NEAR(double(h.output->audioFrames()), 3 * 48000.0, 2048);
    for (const auto& a : h.output->audio()) EXPECT_EQ(a.packet.format, (AudioFormat{48000, 2, 32}));
    // The tone (amplitude 1/8) sits in the centre channel of the 5.1 track: 0.413 of it on
    // each side.
    double peakLeft = 0, peakRight = 0;
    for (const auto& a : h.output->audio()) {
        const auto* s = reinterpret_cast<const int32_t*>(a.packet.data->data());
        // Samples are interleaved 32-bit integers: left at 2k, right at 2k + 1. They become
        // doubles before abs(), because the smallest int32 has no positive counterpart.
        for (int64_t k = 0; k < a.packet.frameCount; ++k) {
            peakLeft = std::max(peakLeft, std::abs(double(s[2 * k]) / 2147483647.0));
            peakRight = std::max(peakRight, std::abs(double(s[2 * k + 1]) / 2147483647.0));
        }
    }
    // 0.125 × 0.413 is about 0.0516, so the tolerance is roughly a tenth of the level.
    EXPECT_NEAR(peakLeft, 0.125 * 0.413, 0.005);
    EXPECT_NEAR(peakRight, 0.125 * 0.413, 0.005);

    // Clearing at the boundary between entries makes the counts below belong to the ProRes movie
    // alone.
    h.output->clear();
    // Runs 0.05 s into the still, which adds no sound and so leaves the audio count at 2 s.
    h.run(2.05);
    numbers = shownNumbers();
    ASSERT_GE(numbers.size(), 59u);
    for (size_t i = 0; i < 59; ++i) ASSERT_NEAR(numbers[i], int(i % 64), 0) << "ProRes picture " << i;
    EXPECT_NEAR(double(h.output->audioFrames()), 2 * 48000.0, 2048);

    h.output->clear();
    // The still is over after 0.95 s more, so the tone has just begun. A few packets may already
    // be out, hence the limit of 4096 frames instead of none.
    h.run(1.0);
    EXPECT_EQ(h.status().assetName, "Tone");
    EXPECT_TRUE(h.output->audio().empty() || h.output->audioFrames() < 4096);
    h.output->clear();
    h.run(2.1);
    // The start of the tone was cleared away with the last output, which is why the tolerance is
    // twice that of the movies.
    EXPECT_NEAR(double(h.output->audioFrames()), 2 * 48000.0, 4096);
    EXPECT_TRUE(h.status().ended);
    EXPECT_EQ(h.endedCount(), 1);
}

}  // namespace
}  // namespace velmorant

namespace velmorant {
namespace {

// The one test on the real 120 Hz timer and clock: a short still plays out by itself.
TEST(MediaPlayerTimer, TheStrictTimerDrivesPlayback) {
    REQUIRE_TOOL("ffmpeg");
    const auto* media = test::playerMedia();
    ASSERT_TRUE(media);
    auto bus = std::make_shared<ProgramBus>(std::make_shared<VideoFrameStore>());
    const MediaAsset asset = test::assetFor(media->png, MediaKind::image, 0.1);
    // The lambda holds its own copy of the asset and builds a fresh map at each call, so the
    // player depends on no variable of this test.
    auto player = MediaPlayer::create(bus, "Media Preview", true, [asset] { return std::map<Uuid, MediaAsset>{{asset.id, asset}}; });
    // The name becomes a suffix in lower case with a hyphen for the space. Plain Media is the
    // exception and gives the base label without a suffix.
    EXPECT_EQ(MediaPlayer::queueLabel("Media Preview"), "com.torvanel.Velmorant.media.media-preview");
    EXPECT_EQ(MediaPlayer::queueLabel("Media"), "com.torvanel.Velmorant.media");
    MediaPlaylist playlist;
    playlist.append(asset.id);
    // Atomic because the player raises it from its own queue while waitFor() reads it on the
    // test's thread.
    std::atomic<int> ended{0};
    Connection connection = player->connectPlaylistEnded([&](const Uuid&) { ++ended; });
    player->play(playlist, 0);
    // A wait instead of a fixed sleep: the still needs 0.1 s, or 12 ticks, but a busy machine may
    // take longer.
    EXPECT_TRUE(test::waitFor([&] { return ended.load() == 1; }));
    // Shut down while the counter that the callback refers to still exists.
    player->shutdown();
}

}  // namespace
}  // namespace velmorant
