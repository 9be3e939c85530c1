// Media on Program with the real players, over files made by ffmpeg: 1080p H.264 movies with a
// frame counter and sound at 29.97 and 59.94 frames a second, a picture and a sound file.
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "CoordinatorFixture.h"
#include "app/AppState.h"
#include "base/MainScheduler.h"
#include "media/MediaLibrary.h"
#include "media/MediaPlayer.h"
#include "program/ProgramBus.h"
#include "support/TestSupport.h"
#include "mediaservice/MediaTake.h"

namespace velmorant {
namespace {

/// The files, made once per machine for all the tests here (each test runs in a process of
/// its own). Every file is read back by ffprobe, so a tool killed on a loaded machine gives a
/// clear failure instead of a test that waits for a movie that is not there.
struct MediaFiles {
    std::filesystem::path movie2997, movie5994, picture, sound;
    // SetUp asserts that this is empty, so a file that could not be made stops the test before a
    // coordinator is built.
    std::string error;

    // The paths are set twice: in the callback to the scratch folder that ffmpeg writes into, and
    // afterwards to the folder that was returned, which is the one the tests open.
    MediaFiles() {
        const auto folder = test::sharedFixtureFolder(
            "velmorant-media-end-to-end-v1",
            [&](const std::filesystem::path& scratch, std::string& failure) {
                name(scratch);
                // The chain stops at the first file that fails, so `failure` keeps the message
                // about that file and is not overwritten by a later one.
                return movie("30000/1001", movie2997, failure) && movie("60000/1001", movie5994, failure) &&
                       make("-f lavfi -i color=c=blue:s=1920x1080 -frames:v 1", picture, 0, failure) &&
                       make("-f lavfi -i sine=frequency=440:duration=2", sound, 1.9, failure);
            },
            &error);
        name(folder);
    }
    void name(const std::filesystem::path& folder) {
        movie2997 = folder / "movie-2997.mp4";
        movie5994 = folder / "movie-5994.mp4";
        picture = folder / "slide.png";
        sound = folder / "tone.wav";
    }
    // The rate is passed as a fraction because 30000/1001 is the exact form of 29.97. The movie is
    // asked to last 4 seconds and accepted from 3.9, which allows for streams that end slightly
    // short.
    static bool movie(const std::string& rate, const std::filesystem::path& file, std::string& failure) {
        return make("-f lavfi -i testsrc=size=1920x1080:rate=" + rate +
                        ":duration=4 -f lavfi -i sine=frequency=1000:duration=4 -c:v libx264 -preset ultrafast "
                        "-g 15 -pix_fmt yuv420p -c:a aac -shortest -threads 2",
                    file, 3.9, failure);
    }
    /// Runs ffmpeg to make `file`, then checks that ffprobe reads at least `seconds` of it.
    static bool make(const std::string& arguments, const std::filesystem::path& file, double seconds,
                     std::string& failure) {
        const std::string quoted = "'" + file.string() + "'";
        // ffmpeg's error output is folded into the captured text, so that a failure message can
        // say why the file is bad.
        const std::string messages = test::commandOutput("ffmpeg -v error -nostdin -y " + arguments + " " + quoted + " 2>&1");
        const std::string duration = test::commandOutput(
            "ffprobe -v error -show_entries format=duration -of default=noprint_wrappers=1:nokey=1 " + quoted);
        char* end = nullptr;
        // strtod leaves `end` at the start of the text when it finds no number, which tells an
        // answer such as "N/A" from a real duration of zero.
        const double read = std::strtod(duration.c_str(), &end);
        // With `seconds` at 0, as for the picture, it is enough that ffprobe printed something.
        // Otherwise the text must start with a number that is large enough: "4.004" passes a
        // demand of 3.9, while "N/A", an empty answer or "2.1" fails.
        if (seconds <= 0 ? !duration.empty() : end != duration.c_str() && read >= seconds) return true;
        failure = file.filename().string() + " came out unreadable (ffprobe: \"" + duration + "\"): " + messages;
        return false;
    }
    static const MediaFiles& shared() {
        // A function-local static is built at the first call and then shared, so the files are
        // prepared at most once in a process.
        static const MediaFiles files;
        return files;
    }
};

class MediaEndToEndTest : public test::CoordinatorFixture {
protected:
    // The order matters: the files are checked first, then the coordinator is built and its queued
    // work run, and the alerts are emptied last. Tests can then count alerts from zero.
    void SetUp() override {
        ASSERT_EQ(MediaFiles::shared().error, "");
        build();
        executor.drain();
        state->alertsModel.alerts.set({});
    }
    MediaLibrary& library() { return *coordinator->mediaLibrary(); }
    ProgramBus& bus() { return *coordinator->programBus(); }
    MediaPlayer& program() { return *coordinator->mediaPlayer(); }
    MediaPlayer& preview() { return *coordinator->previewPlayer(); }

    // The asset goes into the library document as a copy that carries the same id, so the returned
    // id finds it there. Draining runs the work queued by the change before the caller goes on.
    Uuid add(const std::string& name, const std::filesystem::path& file, MediaKind kind, double duration) {
        MediaAsset asset;
        asset.name = name;
        asset.url = file;
        asset.kind = kind;
        asset.duration = duration;
        library().mutate([&](MediaLibrary::Document& document) { document.assets.push_back(asset); });
        executor.drain();
        return asset.id;
    }
    MediaPlaylist playlist(const std::string& name, const std::vector<Uuid>& assets) {
        MediaPlaylist list;
        list.name = name;
        for (const Uuid& asset : assets) list.append(asset);
        library().mutate([&](MediaLibrary::Document& document) { document.playlists.push_back(list); });
        executor.drain();
        return list;
    }
    /// Waits until the player shows `asset` (and, when asked, has passed `seconds`).
    bool shows(MediaPlayer& player, const Uuid& asset, double seconds = -1) {
        // Status and position come from one call, so they describe the same moment. The default of
        // -1 is met by any position from zero up, which leaves just the asset and the unplayable
        // flag to decide.
        return drainUntil([&] {
            const auto [status, position] = player.statusAndSeconds();
            return status.assetID == asset && !status.unplayable && position >= seconds;
        });
    }
    // The cue is put in the model before the coordinator is asked to load it. The closing false
    // says that the item is not a picture, so this helper suits movies.
    void cueInPreview(const MediaPlaylist& list, int item, const std::string& name) {
        state->mediaPreviewCue.set(MediaCue{list.items[size_t(item)].assetID, list.id, item, name, false});
        coordinator->cueMediaInPreview(list, item);
    }
};

TEST_F(MediaEndToEndTest, APlaylistPlaysOnProgramFromTheChosenItem) {
    const MediaFiles& files = MediaFiles::shared();
    const Uuid movie59 = add("Opener", files.movie5994, MediaKind::video, 4);
    const Uuid movie29 = add("Walk-in", files.movie2997, MediaKind::video, 4);
    const Uuid slide = add("Slide", files.picture, MediaKind::image, 5);
    const Uuid tone = add("Tone", files.sound, MediaKind::audio, 2);
    const MediaPlaylist show = playlist("Show", {movie59, movie29, slide, tone});
    struct Case {
        int startAt;
        Uuid asset;
    };
    for (const Case& c : {Case{0, movie59}, Case{1, movie29}, Case{2, slide}, Case{3, tone}}) {
        SCOPED_TRACE(c.startAt);
        // Going back to the input makes each pass a real switch to media. A playlist started from
        // another source drops media's old picture, so the frame awaited below belongs to this
        // item and not to the one before.
        bus().switchTo(ProgramSource::live);
        coordinator->playPlaylist(show, c.startAt, TransitionStyle::fade(0.2), false);
        EXPECT_EQ(bus().current(), ProgramSource::media);
        ASSERT_TRUE(shows(program(), c.asset));
        EXPECT_TRUE(drainUntil([&] { return bus().lastFrame(ProgramSource::media).has_value(); }));
        EXPECT_TRUE(program().status().isPlaying);
    }
    EXPECT_TRUE(state->alertsModel.alerts().empty());
}

TEST_F(MediaEndToEndTest, AnItemCuedAtOneSecondIsTakenToProgramThere) {
    const MediaFiles& files = MediaFiles::shared();
    for (const auto& file : {files.movie2997, files.movie5994}) {
        SCOPED_TRACE(file.filename().string());
        const Uuid clip = add("Interview", file, MediaKind::video, 4);
        const MediaPlaylist clips = playlist("Clips", {clip});
        bus().switchTo(ProgramSource::live);
        cueInPreview(clips, 0, "Interview");
        ASSERT_TRUE(shows(preview(), clip));
        coordinator->previewMediaSeek(1.0);
        // The slack of 0.01 s is less than one frame of either movie (about 0.017 s at 59.94), so
        // a seek that stopped a whole frame before 1.0 would not pass.
        ASSERT_TRUE(shows(preview(), clip, 0.99));
        coordinator->takeMediaPreview();
        // The first picture decides, well before the half-second limit (not advanced here).
        ASSERT_TRUE(drainUntil([&] { return bus().current() == ProgramSource::media; }));
        const auto [status, position] = program().statusAndSeconds();
        EXPECT_EQ(status.assetID, clip);
        // The lower bound shows that Program did not start the clip from zero. The upper bound
        // leaves 0.8 s for the movie to run on between the switch and this reading.
        EXPECT_GE(position, 0.99);
        EXPECT_LT(position, 1.8);
        EXPECT_FALSE(state->mediaPreviewCue());
        EXPECT_TRUE(state->alertsModel.alerts().empty());
    }
}

TEST_F(MediaEndToEndTest, ATakeOfAFileCutShortGoesBackToWhatProgramPlayed) {
    const MediaFiles& files = MediaFiles::shared();
    const Uuid opener = add("Opener", files.movie5994, MediaKind::video, 4);
    coordinator->playPlaylist(playlist("Show", {opener}), 0, TransitionStyle::cut(), false);
    // Program is given a known item with some time played, so that there is something to go back
    // to when the take fails.
    ASSERT_TRUE(shows(program(), opener, 1.0));

    // The preview loads the whole file; then it is cut before its index.
    const auto cut = folder.path() / "cut.mp4";
    // A copy is cut, because the movie itself is shared with other tests and shortening it would
    // break them.
    std::filesystem::copy_file(files.movie2997, cut);
    const Uuid broken = add("Broken", cut, MediaKind::video, 4);
    const MediaPlaylist clips = playlist("Clips", {broken});
    cueInPreview(clips, 0, "Broken");
    ASSERT_TRUE(shows(preview(), broken));
    // The cut has to come after the preview has loaded the file. Before that the preview itself
    // would report the file unplayable, and the take would be refused without reaching the Program
    // player.
    std::filesystem::resize_file(cut, std::filesystem::file_size(cut) / 2);

    coordinator->takeMediaPreview();
    // The time limit decides once the Program player has found it cannot load the file.
    ASSERT_TRUE(drainUntil([&] {
        const MediaPlayerStatus status = program().status();
        return coordinator->mediaTake().pending() && status.assetID == broken && status.unplayable;
    }));
    // The scheduler's time moves by hand, so the limit cannot fall due while the loop above is
    // still waiting for the load to fail.
    scheduler.advance(MediaTake::wait);
    // This must be an ASSERT, since front() on an empty list is undefined.
    ASSERT_EQ(state->alertsModel.alerts().size(), 1u);
    EXPECT_EQ(state->alertsModel.alerts().front().title, "Can't play Broken");
    EXPECT_EQ(state->alertsModel.alerts().front().detail, "The file could not be loaded. Program went back to Opener.");
    EXPECT_TRUE(shows(program(), opener, 1.0));
    EXPECT_EQ(bus().current(), ProgramSource::media);
}

TEST_F(MediaEndToEndTest, BadFilesAreRefusedWithProgramUnchanged) {
    // The asset is in the library but no file was written for it, so the refusal comes from the
    // missing file and not from an unknown id.
    const Uuid gone = add("Gone", folder.path() / "not-there.mp4", MediaKind::video, 4);
    coordinator->playPlaylist(playlist("Missing", {gone}), 0, TransitionStyle::cut(), false);
    EXPECT_EQ(bus().current(), ProgramSource::live);
    ASSERT_EQ(state->alertsModel.alerts().size(), 1u);
    EXPECT_EQ(state->alertsModel.alerts().front().title, "Can't play Missing");

    // An unreadable file in the preview cannot be taken.
    state->alertsModel.alerts.set({});
    const auto junk = folder.path() / "junk.mp4";
    // This file exists and can be opened, so looking for it on disk is not enough: the preview
    // player has to try it before the fault shows.
    test::writeText(junk, "not a movie at all");
    const Uuid unreadable = add("Junk", junk, MediaKind::video, 4);
    cueInPreview(playlist("Junk list", {unreadable}), 0, "Junk");
    // Either flag counts as the preview having given up on the file. Taking before that would test
    // a load still under way.
    ASSERT_TRUE(drainUntil([&] { return preview().status().unplayable || preview().status().ended; }));
    coordinator->takeMediaPreview();
    ASSERT_TRUE(drainUntil([&] { return !state->alertsModel.alerts().empty(); }));
    EXPECT_EQ(state->alertsModel.alerts().front().detail, "The file is missing or can't be read. Program is unchanged.");
    EXPECT_EQ(bus().current(), ProgramSource::live);
}

}  // namespace
}  // namespace velmorant
