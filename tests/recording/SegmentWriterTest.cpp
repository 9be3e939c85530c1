#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>

#include <gtest/gtest.h>

#include "capture/CaptureError.h"
#include "recording/FrameEncoder.h"
#include "recording/SegmentIndex.h"
#include "recording/SegmentWriter.h"
#include "recording/support/EncodedMedia.h"
#include "support/TestSupport.h"

using namespace velmorant;
using velmorant::test::LogCapture;
using velmorant::test::TemporaryFolder;

namespace {

const AudioFormat writerStereo32{48000, 2, 32};

struct Finished {
    std::optional<int64_t> byteSize;
    std::optional<std::string> error;
};

Finished finish(SegmentWriter& writer) {
    Finished out;
    SegmentWriter::FinishResult result = writer.finish();
    if (auto* size = std::get_if<int64_t>(&result)) out.byteSize = *size;
    else out.error = std::get<OperatorError>(result).message();
    return out;
}

std::filesystem::path segmentFile(const TemporaryFolder& folder) { return folder.path() / "segment_000001.mov"; }

// A writer of segment_000001.mov in a fresh folder, with real ProRes pictures at `rate`.
struct WriterSetup {
    TemporaryFolder folder;
    FrameRate rate;
    test::ProResFrames frames;
    SegmentWriter writer;
    WriterSetup(FrameRate rate, std::optional<AudioFormat> audio)
        : rate(rate), frames(rate), writer(segmentFile(folder), rate, frames.format(), std::move(audio)) {}
};

MediaTime timeOfSample(int64_t sample) { return MediaTime::make(sample, 48000); }

}  // namespace

TEST(SegmentWriter, NeverStartedWriterLeavesNoFileAndReportsIt) {
    WriterSetup setup({1, 25}, writerStereo32);
    auto& [folder, rate, frames, writer] = setup;
    EXPECT_FALSE(writer.append(frames.frame(0), 0));  // before start: refused, not counted
    EXPECT_EQ(writer.videoSamples(), 0);
    EXPECT_EQ(writer.droppedVideo(), 0);
    EXPECT_FALSE(writer.append(test::pcmPacket(writerStereo32, 800, timeOfSample(0))));
    EXPECT_EQ(writer.droppedAudio(), 0);

    auto result = finish(writer);
    EXPECT_EQ(result.error, "Recording could not start: segment never started");
    EXPECT_FALSE(std::filesystem::exists(writer.url()));
}

TEST(SegmentWriter, SecondStartKeepsTheSession) {
    WriterSetup setup({1001, 30000}, std::nullopt);
    auto& [folder, rate, frames, writer] = setup;
    EXPECT_FALSE(writer.sessionStart().isValid());
    ASSERT_TRUE(writer.start(100));
    ASSERT_TRUE(writer.start(300));
    EXPECT_TRUE(writer.started());
    EXPECT_EQ(writer.sessionStart(), MediaTime::make(100 * 1001, 30000));
    EXPECT_EQ(writer.status(), SegmentWriter::Status::writing);
    EXPECT_TRUE(std::filesystem::exists(writer.url()));  // the file exists from the start on
}

TEST(SegmentWriter, RefusesToBeMadeWhereNoMovieCanBeWritten) {
    TemporaryFolder folder;
    test::ProResFrames frames({1, 25});
    EXPECT_THROW(SegmentWriter(folder.path() / "missing" / "segment_000001.mov", {1, 25}, frames.format(), std::nullopt),
                 SegmentWriterError);

    // An existing file is never overwritten: footage of an earlier series may be in it.
    std::ofstream(segmentFile(folder)) << "footage";
    EXPECT_THROW(SegmentWriter(segmentFile(folder), {1, 25}, frames.format(), std::nullopt), SegmentWriterError);
    EXPECT_EQ(std::filesystem::file_size(segmentFile(folder)), 7u);

    auto unknown = std::make_shared<CodecDescription>(*frames.format());
    unknown->codecName = "no-such-codec";
    EXPECT_THROW(SegmentWriter(folder.path() / "segment_000002.mov", {1, 25}, unknown, std::nullopt), SegmentWriterError);
    EXPECT_THROW(SegmentWriter(folder.path() / "segment_000003.mov", {1, 25}, nullptr, std::nullopt), SegmentWriterError);
}

TEST(SegmentWriter, StartFailureIsLoggedAndLeavesNothing) {
    TemporaryFolder folder;
    auto session = folder.path() / "Session";
    std::filesystem::create_directory(session);
    test::ProResFrames frames({1, 25});
    SegmentWriter writer(session / "segment_000001.mov", {1, 25}, frames.format(), std::nullopt);
    std::filesystem::remove(session);  // the drive went away between creation and start
    LogCapture log;
    EXPECT_FALSE(writer.start(0));
    EXPECT_FALSE(writer.started());
    EXPECT_TRUE(log.contains("Segment segment_000001.mov failed to start: No such file or directory"));
    EXPECT_EQ(finish(writer).error, "Recording could not start: segment never started");
}

// Frames 100, 101, 99: the muxer takes only rising times, so 99 is refused (counted, logged)
// and the file stays good; the range is first written…highest written.
TEST(SegmentWriter, AFrameBehindThoseWrittenIsRefusedWithoutSpoilingTheFile) {
    WriterSetup setup({1, 25}, std::nullopt);
    auto& [folder, rate, frames, writer] = setup;
    ASSERT_TRUE(writer.start(100));
    LogCapture log;
    EXPECT_TRUE(writer.append(frames.frame(100), 100));
    EXPECT_TRUE(writer.append(frames.frame(101), 101));
    EXPECT_FALSE(writer.append(frames.frame(99), 99));
    EXPECT_EQ(writer.firstFrame(), 100);
    EXPECT_EQ(writer.lastFrame(), 101);
    EXPECT_EQ(writer.videoSamples(), 2);
    EXPECT_FALSE(writer.append(frames.frame(101), 101));
    auto offTimeline = frames.frame(5);
    EXPECT_FALSE(writer.append(offTimeline, -1));
    EXPECT_FALSE(writer.append(EncodedSample{}, 110));
    EXPECT_EQ(writer.droppedVideo(), 4);
    EXPECT_TRUE(
        log.contains("Video append failed in segment_000001.mov: frame 99 does not follow the pictures already written"));
    EXPECT_EQ(writer.status(), SegmentWriter::Status::writing);
    EXPECT_TRUE(log.contains("Video append failed in segment_000001.mov: frame -1 lies outside the timeline"));
    EXPECT_TRUE(log.contains("Video append failed in segment_000001.mov: the picture has no data or too much"));
    // The picture's own times do not matter: the frame number places it.
    auto mistimed = frames.frame(102);
    mistimed.pts = mistimed.dts = MediaTime::make(7, 1);
    EXPECT_TRUE(writer.append(mistimed, 102));
    EXPECT_EQ(writer.lastFrame(), 102);
    ASSERT_TRUE(finish(writer).byteSize);
    auto streams = test::demux(writer.url());
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].pts, (std::vector<int64_t>{100, 101, 102}));
}

TEST(SegmentWriter, NoSoundTrackWithoutChannels) {
    WriterSetup setup({1, 25}, AudioFormat{48000, 0, 32});
    auto& [folder, rate, frames, writer] = setup;
    EXPECT_FALSE(writer.hasAudioInput());
    ASSERT_TRUE(writer.start(0));
    ASSERT_TRUE(writer.append(frames.frame(0), 0));
    EXPECT_FALSE(writer.append(test::pcmPacket(AudioFormat{48000, 0, 32}, 1920, timeOfSample(0))));
    EXPECT_FALSE(writer.append(test::pcmPacket(writerStereo32, 1920, timeOfSample(0))));
    EXPECT_EQ(writer.audioSamples(), 0);
    EXPECT_EQ(writer.droppedAudio(), 0);
    ASSERT_TRUE(finish(writer).byteSize);
    auto streams = test::demux(writer.url());
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_TRUE(streams[0].isVideo);
}

TEST(SegmentWriter, AnUnusablePcmFormatLeavesTheSoundOutAndSaysSo) {
    TemporaryFolder folder;
    test::ProResFrames frames({1, 25});
    LogCapture log;
    AudioFormat twentyBit{48000, 2, 20};
    SegmentWriter writer(segmentFile(folder), {1, 25}, frames.format(), twentyBit);
    EXPECT_TRUE(log.contains("Audio format description failed (-22); segments will have no audio"));
    EXPECT_TRUE(writer.hasAudioInput());
    EXPECT_EQ(writer.audioFormatDescription(), nullptr);
    ASSERT_TRUE(writer.start(0));
    ASSERT_TRUE(writer.append(frames.frame(0), 0));
    EXPECT_FALSE(writer.append(test::pcmPacket(twentyBit, 1920, timeOfSample(0))));
    EXPECT_EQ(writer.droppedAudio(), 1);
    ASSERT_TRUE(finish(writer).byteSize);
    EXPECT_EQ(test::demux(writer.url()).size(), 1u);
}

TEST(SegmentWriter, AudioSampleTimeIsTheTimelineTimeAtTheSampleRate) {
    auto description = makePCMFormatDescription(48000, 2, 32);
    auto packet = test::pcmPacket(writerStereo32, 1600, MediaTime::make(1001, 30000));
    auto sample = SegmentWriter::makeAudioSample(packet, description);
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->pts.value, 1602);  // 1601.6 rounded half away from zero
    EXPECT_EQ(sample->pts.timescale, 48000);
    EXPECT_EQ(sample->duration, MediaTime::make(1600, 48000));
    EXPECT_EQ(sample->size(), 1600u * 8);
    EXPECT_EQ(sample->description, description);

    // What does not fit the description gives no sample.
    struct Case { const char* what; TimedAudioPacket packet; };
    auto shortData = packet;
    shortData.packet.frameCount = 1601;
    auto otherRate = test::pcmPacket(AudioFormat{44100, 2, 32}, 1600, MediaTime::make(1, 1));
    auto noTime = packet;
    noTime.timelineTime = MediaTime::invalid();
    auto empty = packet;
    empty.packet.frameCount = 0;
    for (const auto& c : {Case{"short data", shortData}, Case{"other rate", otherRate}, Case{"no time", noTime},
                          Case{"no frames", empty}})
        EXPECT_FALSE(SegmentWriter::makeAudioSample(c.packet, description)) << c.what;

    WriterSetup setup({1001, 30000}, writerStereo32);
    auto& [folder, rate, frames, writer] = setup;
    ASSERT_TRUE(writer.start(1));
    ASSERT_TRUE(writer.append(frames.frame(1), 1));
    EXPECT_TRUE(writer.append(packet));
    EXPECT_EQ(writer.audioSamples(), 1600);
}

// Each packet in turn: where it starts, how long it is, and where (and how much of) it is
// written; the file then holds exactly that, and the cut packets keep their later samples.
TEST(SegmentWriter, SoundStaysContinuousAndOnlyWhatIsWhollyBehindIsRefused) {
    WriterSetup setup({1, 25}, writerStereo32);
    auto& [folder, rate, frames, writer] = setup;
    ASSERT_TRUE(writer.start(0));
    ASSERT_TRUE(writer.append(frames.frame(0), 0));
    struct Step {
        const char* what;
        int64_t at, count;
        std::optional<int64_t> writtenAt;  // absent: refused
        int64_t written;
    };
    const Step steps[] = {
        {"reaches back before the series start: cut at 0", -10, 1920, 0, 1910},
        {"starts 10 samples after the end: a gap", 1920, 1920, 1920, 1920},
        {"the same again: wholly behind", 1920, 1920, std::nullopt, 0},
        {"overlaps: the part not yet written", 2000, 1920, 3840, 80},
        {"wholly behind", 0, 1920, std::nullopt, 0},
        {"before the series start", -1920, 100, std::nullopt, 0},
        {"5 samples early: cut", 3915, 1920, 3920, 1915},
        {"2 samples late: follows on", 5837, 1920, 5835, 1920},
        {"3 samples early: follows on", 7752, 1920, 7755, 1920},
        {"4 samples late: follows on", 9679, 1920, 9675, 1920},
        {"5 samples late: a gap", 11600, 1920, 11600, 1920},
    };
    std::vector<int64_t> expectedPts;
    int64_t writtenTotal = 0;
    int refused = 0;
    std::map<int64_t, TimedAudioPacket> sent;  // by where it was written
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        auto packet = test::pcmPacket(writerStereo32, step.count, timeOfSample(step.at));
        EXPECT_EQ(writer.append(packet), step.writtenAt.has_value());
        if (step.writtenAt) {
            expectedPts.push_back(*step.writtenAt);
            sent[*step.writtenAt] = packet;
        } else {
            ++refused;
        }
        writtenTotal += step.written;
        EXPECT_EQ(writer.audioSamples(), writtenTotal);
        EXPECT_EQ(writer.droppedAudio(), refused);
    }
    EXPECT_EQ(writer.status(), SegmentWriter::Status::writing);
    // Pictures as long as the sound: the file's sound never runs on past its last picture.
    for (int64_t f = 1; f <= 7; ++f) ASSERT_TRUE(writer.append(frames.frame(f), f));
    ASSERT_TRUE(finish(writer).byteSize);

    auto streams = test::demux(writer.url());
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[1].pts, expectedPts);
    for (size_t i = 0; i < streams[1].pts.size(); ++i) {
        const auto& original = *sent[streams[1].pts[i]].packet.data;
        const auto& stored = streams[1].data[i];
        ASSERT_LE(stored.size(), original.size());
        EXPECT_TRUE(std::equal(stored.begin(), stored.end(), original.end() - ptrdiff_t(stored.size())))
            << "packet at " << streams[1].pts[i] << " keeps its last " << stored.size() / 8 << " sample frames";
    }
}

TEST(SegmentWriter, AFinishedFileWhoseSizeCannotBeReadReportsZero) {
    WriterSetup setup({1, 25}, std::nullopt);
    auto& [folder, rate, frames, writer] = setup;
    ASSERT_TRUE(writer.start(0));
    ASSERT_TRUE(writer.append(frames.frame(0), 0));
    std::filesystem::remove(writer.url());  // the name is gone; the open file is still written
    auto result = finish(writer);
    EXPECT_FALSE(result.error);
    EXPECT_EQ(result.byteSize, 0);
    EXPECT_EQ(writer.status(), SegmentWriter::Status::completed);
}

TEST(SegmentWriter, CancelRemovesTheFileOfAHealthyWriterButNeverAFinishedOne) {
    TemporaryFolder folder;
    test::ProResFrames frames({1, 25});
    {
        SegmentWriter writer(folder.path() / "segment_000001.mov", {1, 25}, frames.format(), std::nullopt);
        ASSERT_TRUE(writer.start(0));
        ASSERT_TRUE(writer.append(frames.frame(0), 0));
        writer.cancel();
        EXPECT_FALSE(std::filesystem::exists(writer.url()));
        EXPECT_EQ(writer.status(), SegmentWriter::Status::cancelled);
        EXPECT_FALSE(writer.append(frames.frame(1), 1));
        EXPECT_EQ(writer.droppedVideo(), 0);
    }
    SegmentWriter writer(folder.path() / "segment_000002.mov", {1, 25}, frames.format(), std::nullopt);
    ASSERT_TRUE(writer.start(0));
    ASSERT_TRUE(writer.append(frames.frame(0), 0));
    auto size = finish(writer).byteSize;
    ASSERT_TRUE(size);
    writer.cancel();
    EXPECT_EQ(int64_t(std::filesystem::file_size(writer.url())), *size);
    EXPECT_EQ(finish(writer).error, "Recording could not start: finishWriting failed");
}

// Pictures missing around a fragment cut (dropped there) leave a gap in time: the pictures after
// it keep their own frame numbers instead of moving back by the gap.
TEST(SegmentWriter, AGapAtAFragmentCutStaysAGap) {
    struct Case {
        const char* name;
        int64_t from, to;  // frames [from, to) are not written
    } cases[] = {{"inside a fragment", 20, 30}, {"up to the cut", 50, 60}, {"across the cut", 50, 70},
                 {"from the cut", 60, 75}, {"a whole fragment", 60, 125}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriterSetup setup({1001, 30000}, std::nullopt);  // fragments of 60 pictures
        auto& [folder, rate, frames, writer] = setup;
        ASSERT_TRUE(writer.start(0));
        std::map<int64_t, int> expected;
        for (int64_t f = 0; f < 200; ++f) {
            if (f >= c.from && f < c.to) continue;
            ASSERT_TRUE(writer.append(frames.frame(f), f));
            expected[f * rate.duration] = 16 + 8 * int(f % 25);
        }
        ASSERT_TRUE(finish(writer).byteSize);
        auto decoded = test::decodedPictures(writer.url());
        for (auto& [pts, luma] : decoded) luma = 16 + 8 * ((luma - 16 + 4) / 8);  // to the painted level
        EXPECT_EQ(decoded, expected);
        EXPECT_EQ(SegmentIndex::pictures(writer.url(), rate),
                  (SegmentIndex::PictureRuns{{0, c.from - 1}, {c.to, 199}}));
    }
}

// The time-stamp contract, read back with libavformat: frame N at N × duration on the frame
// rate's timescale, sound at its timeline time in samples, absolute on the series timeline.
TEST(SegmentWriter, FileReadsBackWithSeriesTimesAndTwoSecondFragments) {
    WriterSetup setup({1001, 30000}, writerStereo32);
    auto& [folder, rate, frames, writer] = setup;
    ASSERT_TRUE(writer.start(240));

    // 3 s from frame 240 on, with a gap of five frames that must stay a gap; sound in packets
    // of 1600 sample frames, written up to the end of each written picture as the engine does.
    std::vector<int64_t> written;
    std::vector<int64_t> soundStarts;
    int64_t soundAt = rate.time(240).convertScale(48000).value;
    for (int64_t f = 240; f < 240 + 90; ++f) {
        if (f >= 280 && f < 285) continue;
        ASSERT_TRUE(writer.append(frames.frame(f), f));
        written.push_back(f * 1001);
        int64_t pictureEnd = rate.time(f + 1).convertScale(48000).value;
        while (soundAt + 1600 <= pictureEnd) {
            ASSERT_TRUE(writer.append(test::pcmPacket(writerStereo32, 1600, timeOfSample(soundAt))));
            soundStarts.push_back(soundAt);
            soundAt += 1600;
        }
    }
    EXPECT_EQ(writer.videoSamples(), 85);
    auto result = finish(writer);
    ASSERT_TRUE(result.byteSize) << result.error.value_or("");
    EXPECT_EQ(*result.byteSize, int64_t(std::filesystem::file_size(writer.url())));

    auto streams = test::demux(writer.url());
    ASSERT_EQ(streams.size(), 2u);
    const auto& video = streams[0];
    EXPECT_TRUE(video.isVideo);
    EXPECT_EQ(video.codecName, "prores");
    EXPECT_EQ(video.codecTag, "apcn");
    EXPECT_EQ(video.timeBaseNum, 1);
    EXPECT_EQ(video.timeBaseDen, 30000);
    EXPECT_EQ(video.pts, written);
    const auto& sound = streams[1];
    EXPECT_EQ(sound.codecName, "pcm_s32le");
    EXPECT_EQ(sound.sampleRate, 48000);
    EXPECT_EQ(sound.channels, 2);
    EXPECT_EQ(sound.timeBaseDen, 48000);
    EXPECT_EQ(sound.pts, soundStarts);

    // 3 s of pictures in fragments of 2 s: two fragments, and no edit list moves the times.
    EXPECT_EQ(test::countTopLevelBoxes(writer.url(), "moof"), 2);
    // The pictures by frame number: 240 to 329 but for the gap.
    EXPECT_EQ(SegmentIndex::pictures(writer.url(), rate), (SegmentIndex::PictureRuns{{240, 279}, {285, 329}}));
}

TEST(SegmentWriter, SoundThatStartsInALaterFragmentKeepsItsTime) {
    WriterSetup setup({1, 25}, writerStereo32);
    auto& [folder, rate, frames, writer] = setup;
    ASSERT_TRUE(writer.start(25));
    for (int64_t f = 25; f < 150; ++f) {  // fragments cut at frames 75 and 125
        ASSERT_TRUE(writer.append(frames.frame(f), f));
        if (f >= 100) {
            ASSERT_TRUE(writer.append(test::pcmPacket(writerStereo32, 1920, timeOfSample(f * 1920))));
        }
    }
    ASSERT_TRUE(finish(writer).byteSize);
    auto streams = test::demux(writer.url());
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].pts.front(), 25);
    ASSERT_EQ(streams[1].pts.size(), 50u);
    EXPECT_EQ(streams[1].pts.front(), 100 * 1920);  // 4 s into the series, not moved to the start
    EXPECT_EQ(streams[1].pts.back(), 149 * 1920);
}

// Sound handed in beyond the last picture (a source whose pictures stopped before its sound) is
// left out when the file is finished: both tracks end with the last picture, to within the join
// tolerance, at the broadcast rates; a file without a picture keeps no sound.
TEST(SegmentWriter, TheSoundOfAFinishedFileEndsWithItsLastPicture) {
    for (const FrameRate rate : {FrameRate(1001, 60000), FrameRate(1001, 30000)}) {
        SCOPED_TRACE(rate.displayName());
        WriterSetup setup(rate, writerStereo32);
        auto& [folder, r, frames, writer] = setup;
        auto sampleOf = [&](int64_t f) { return rate.time(f).convertScale(48000).value; };
        ASSERT_TRUE(writer.start(0));
        constexpr int64_t pictures = 150;  // two fragments at 59.94, three at 29.97
        for (int64_t f = 0; f < pictures + 40; ++f) {
            if (f < pictures) ASSERT_TRUE(writer.append(frames.frame(f), f));
            const int64_t at = sampleOf(f);
            ASSERT_TRUE(writer.append(test::pcmPacket(writerStereo32, sampleOf(f + 1) - at, timeOfSample(at))));
        }
        ASSERT_TRUE(finish(writer).byteSize);
        auto streams = test::demux(writer.url());
        ASSERT_EQ(streams.size(), 2u);
        const auto& sound = streams[1];
        const int64_t soundEnd = sound.pts.back() + int64_t(sound.data.back().size()) / 8;
        EXPECT_LE(std::llabs(soundEnd - sampleOf(pictures)), SegmentWriter::soundJoinTolerance);
        EXPECT_EQ(writer.audioSamples(), soundEnd - sound.pts.front());
        EXPECT_EQ(streams[0].pts.size(), size_t(pictures));
    }
    WriterSetup setup({1, 25}, writerStereo32);
    auto& [folder, rate, frames, writer] = setup;
    ASSERT_TRUE(writer.start(0));
    ASSERT_TRUE(writer.append(test::pcmPacket(writerStereo32, 1920, timeOfSample(0))));
    EXPECT_TRUE(finish(writer).byteSize);
    EXPECT_EQ(writer.audioSamples(), 0);
}

// A fragment holds the sound appended while it was open, so a file that ends after a
// fragment (a crash) keeps that fragment's sound with its pictures.
TEST(SegmentWriter, EachFragmentHoldsTheSoundAppendedWhileItWasOpen) {
    WriterSetup setup({1, 25}, writerStereo32);
    auto& [folder, rate, frames, writer] = setup;
    ASSERT_TRUE(writer.start(0));
    for (int64_t f = 0; f < 125; ++f) {  // fragments 0–49, 50–99, 100–124
        ASSERT_TRUE(writer.append(frames.frame(f), f));
        ASSERT_TRUE(writer.append(test::pcmPacket(writerStereo32, 1920, timeOfSample(f * 1920))));
    }
    ASSERT_TRUE(finish(writer).byteSize);
    auto whole = test::demux(writer.url());
    ASSERT_EQ(whole.size(), 2u);
    ASSERT_EQ(whole[1].pts.size(), 125u);
    EXPECT_EQ(whole[1].pts.back(), 124 * 1920);

    auto moofs = test::topLevelBoxOffsets(writer.url(), "moof");
    ASSERT_EQ(moofs.size(), 3u);
    for (size_t kept : {size_t(1), size_t(2)}) {
        SCOPED_TRACE(kept);
        auto cut = folder.path() / ("cut_" + std::to_string(kept) + ".mov");
        std::filesystem::copy_file(writer.url(), cut);
        std::filesystem::resize_file(cut, moofs[kept]);
        auto streams = test::demux(cut);
        ASSERT_EQ(streams.size(), 2u);
        EXPECT_EQ(streams[0].pts.size(), kept * 50);
        ASSERT_EQ(streams[1].pts.size(), kept * 50);
        EXPECT_EQ(streams[1].pts.back(), int64_t(kept * 50 - 1) * 1920);
        EXPECT_EQ(streams[1].data.back(), whole[1].data[kept * 50 - 1]);
    }
}

TEST(SegmentWriter, FfprobeReadsTheSegmentFile) {
    if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) {
        if (std::getenv("CI")) FAIL() << "ffprobe is missing";
        GTEST_SKIP() << "ffprobe is not installed";
    }
    WriterSetup setup({1001, 60000}, AudioFormat{48000, 2, 24});
    auto& [folder, rate, frames, writer] = setup;
    ASSERT_TRUE(writer.start(600));
    for (int64_t f = 600; f < 606; ++f) {
        ASSERT_TRUE(writer.append(frames.frame(f), f));
        ASSERT_TRUE(writer.append(test::pcmPacket(AudioFormat{48000, 2, 24}, 800, timeOfSample(480480 + (f - 600) * 800))));
    }
    ASSERT_TRUE(finish(writer).byteSize);
    auto out = folder.path() / "probe.txt";
    std::string command = "ffprobe -v error -show_entries stream=codec_name,codec_tag_string,time_base,start_time -of compact=p=0 '" +
                          writer.url().string() + "' > '" + out.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Frame 600 at 60000/1001 is 10.01 s into the series; the sound starts with it.
    EXPECT_NE(text.find("codec_name=prores|codec_tag_string=apcn|time_base=1/60000|start_time=10.010000"), std::string::npos)
        << text;
    EXPECT_NE(text.find("codec_name=pcm_s24le|codec_tag_string=in24|time_base=1/48000|start_time=10.010000"), std::string::npos)
        << text;
}

namespace {

/// `count` grey pictures of `format` through a real frame encoder, each with its frame number.
std::vector<std::pair<EncodedSample, int64_t>> encodedPictures(const CaptureFormat& format, RecordingCodec codec,
                                                               int count) {
    std::mutex lock;
    std::vector<std::pair<EncodedSample, int64_t>> samples;
    FrameEncoder encoder(format, codec);
    Connection connection = encoder.connectEncodedSample([&](const EncodedSample& sample, int64_t index) {
        std::lock_guard g(lock);
        samples.emplace_back(sample, index);
    });
    auto picture = PixelBuffer::create(pixelBufferFormat(format.pixelFormat), int(format.width), int(format.height));
    std::memset(picture->data(), 0x80, picture->allocationSize());
    for (int64_t i = 0; i < count; ++i) {
        TimedFrame t;
        t.frame.pixelBuffer = picture;
        t.frame.format = format;
        t.frameIndex = i;
        encoder.encode(t);
    }
    encoder.flush();
    std::lock_guard g(lock);
    std::sort(samples.begin(), samples.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return samples;
}

}  // namespace

/// The movie itself describes its pictures' colour and scan ("colr" and "fiel" in the track's
/// sample description) as the encoder tagged them for the recording's colour space and field
/// order, on our ProRes encoder and on libavcodec's: ffprobe reads them from the file's header,
/// without decoding a picture (which would give the frame headers' tags instead).
TEST(SegmentWriter, TheMovieDescribesTheRecordingsColourAndScan) {
    if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) {
        if (std::getenv("CI")) FAIL() << "ffprobe is missing";
        GTEST_SKIP() << "ffprobe is not installed";
    }
    struct Case {
        const char* name;
        CaptureFormat format;
        RecordingCodec codec;
        std::map<std::string, std::string> expected;
    };
    auto tags = [](const char* primaries, const char* transfer, const char* matrix, const char* fieldOrder) {
        return std::map<std::string, std::string>{{"color_primaries", primaries},
                                                  {"color_transfer", transfer},
                                                  {"color_space", matrix},
                                                  {"field_order", fieldOrder}};
    };
    const Case cases[] = {
        {"1080i59.94 2vuy",
         {1920, 1080, FrameRate(1001, 30000), ScanMode::interlacedUpperFieldFirst, CapturePixelFormat::yuv422_8bit,
          VideoColorspace::rec709},
         RecordingCodec::proRes422,
         tags("bt709", "bt709", "bt709", "tt")},
        {"1080p59.94 v210",
         {1920, 1080, FrameRate(1001, 60000), ScanMode::progressive, CapturePixelFormat::yuv422_10bit,
          VideoColorspace::rec709},
         RecordingCodec::proRes422HQ,
         tags("bt709", "bt709", "bt709", "progressive")},
        {"576i25 lower field first",
         {720, 576, FrameRate(1, 25), ScanMode::interlacedLowerFieldFirst, CapturePixelFormat::yuv422_8bit,
          VideoColorspace::rec601},
         RecordingCodec::proRes422LT,
         tags("smpte170m", "bt709", "smpte170m", "bb")},
        // H.264 keeps its scan in its own parameter sets: the muxer writes no "fiel" beside them.
        {"Rec. 2020 on libavcodec",
         {640, 360, FrameRate(1, 50), ScanMode::progressive, CapturePixelFormat::yuv422_8bit, VideoColorspace::rec2020},
         RecordingCodec::h264Intra,
         tags("bt2020", "bt2020-10", "bt2020nc", "unknown")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto samples = encodedPictures(c.format, c.codec, 3);
        ASSERT_EQ(samples.size(), 3u);
        TemporaryFolder folder;
        SegmentWriter writer(segmentFile(folder), c.format.frameRate, samples.front().first.description, std::nullopt);
        ASSERT_TRUE(writer.start(0));
        for (const auto& [sample, index] : samples) ASSERT_TRUE(writer.append(sample, index));
        ASSERT_TRUE(finish(writer).byteSize);
        EXPECT_EQ(test::ffprobeVideoHeader(writer.url(), "color_primaries,color_transfer,color_space,field_order"),
                  c.expected);
    }
}

TEST(SegmentWriter, ATruncatedFileYieldsTheFramesOfItsCompleteFragments) {
    // Pictures only, so that the cut falls among pictures (a fragment stores each track's
    // data in one run, and sound would outweigh these tiny pictures).
    WriterSetup setup({1, 25}, std::nullopt);
    auto& [folder, rate, frames, writer] = setup;
    ASSERT_TRUE(writer.start(0));
    for (int64_t f = 0; f < 125; ++f) ASSERT_TRUE(writer.append(frames.frame(f), f));  // fragments 0–49, 50–99, 100–124
    ASSERT_TRUE(finish(writer).byteSize);
    EXPECT_EQ(SegmentIndex::pictures(writer.url(), rate), (SegmentIndex::PictureRuns{{0, 124}}));

    // Cut at 60 % of the bytes, inside the second fragment: the first fragment reads back whole,
    // and of the cut one whatever lies complete in the file, every picture with all its bytes.
    auto truncated = folder.path() / "segment_000002.mov";
    std::filesystem::copy_file(writer.url(), truncated);
    std::filesystem::resize_file(truncated, std::filesystem::file_size(truncated) * 6 / 10);
    auto whole = test::demux(writer.url());
    auto streams = test::demux(truncated);
    ASSERT_EQ(streams.size(), 1u);
    const auto& read = streams[0];
    size_t complete = 0;
    while (complete < read.pts.size() && !read.corrupt[complete]) ++complete;
    ASSERT_GE(complete, 50u);
    ASSERT_LT(complete, 100u);
    for (size_t i = 0; i < complete; ++i) {
        EXPECT_EQ(read.pts[i], int64_t(i));
        EXPECT_EQ(read.byteSizes[i], whole[0].byteSizes[i]) << i;
    }
    // At most the one picture the cut went through follows, flagged and short; it is not counted.
    ASSERT_LE(read.pts.size(), complete + 1);
    if (read.pts.size() > complete) {
        EXPECT_LT(read.byteSizes[complete], whole[0].byteSizes[complete]);
    }
    EXPECT_EQ(SegmentIndex::pictures(truncated, rate), (SegmentIndex::PictureRuns{{0, int64_t(complete) - 1}}));
}

namespace {
// Lowers the largest file this process may write, as a full drive would stop it.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    sighandler_t previousHandler_;
};
}  // namespace

// A writer that fails mid-segment keeps its file: the complete fragments are footage.
TEST(SegmentWriter, AWriterThatFailsKeepsItsCompleteFragments) {
    for (bool cancelFirst : {true, false}) {
        SCOPED_TRACE(cancelFirst ? "cancelled" : "finished");
        WriterSetup setup({1, 25}, writerStereo32);
        auto& [folder, rate, frames, writer] = setup;
        ASSERT_TRUE(writer.start(10));
        for (int64_t f = 10; f < 70; ++f) ASSERT_TRUE(writer.append(frames.frame(f), f));  // frames 10–59 cut at 60
        LogCapture log;
        bool failed = false;
        {
            FileSizeLimit limit(std::filesystem::file_size(writer.url()) + 1000);
            for (int64_t f = 70; f < 200 && !failed; ++f) failed = !writer.append(frames.frame(f), f);
        }
        ASSERT_TRUE(failed);
        EXPECT_EQ(writer.status(), SegmentWriter::Status::failed);
        EXPECT_EQ(writer.errorText(), "File too large");
        EXPECT_TRUE(log.contains("Video append failed in segment_000001.mov: File too large"));
        EXPECT_EQ(writer.droppedVideo(), 1);
        // Failure is sticky: nothing more is taken or counted.
        EXPECT_FALSE(writer.append(frames.frame(500), 500));
        EXPECT_FALSE(writer.append(test::pcmPacket(writerStereo32, 1920, timeOfSample(960000))));
        EXPECT_EQ(writer.droppedVideo(), 1);
        EXPECT_EQ(writer.droppedAudio(), 0);
        EXPECT_FALSE(writer.lastFrameOnDisk());  // still open

        if (cancelFirst) {
            writer.cancel();
        } else {
            EXPECT_EQ(finish(writer).error, "File too large");
        }
        ASSERT_TRUE(std::filesystem::exists(writer.url()));
        // The complete fragment (10–59) and the pictures of the failed one that reached the drive.
        auto streams = test::demux(writer.url());
        ASSERT_EQ(streams.size(), 2u);
        std::vector<int64_t> onDisk;
        for (size_t i = 0; i < streams[0].pts.size(); ++i)
            if (!streams[0].corrupt[i]) onDisk.push_back(streams[0].pts[i]);
        ASSERT_GE(onDisk.size(), 50u);
        for (size_t i = 0; i < onDisk.size(); ++i) EXPECT_EQ(onDisk[i], int64_t(10 + i));
        EXPECT_LT(onDisk.back(), 109);
        EXPECT_EQ(writer.lastFrameOnDisk(), onDisk.back());
        EXPECT_EQ(writer.lastFrame(), 109);  // written to the muxer, but lost with the failed fragment
    }
}
