/*
 * Runs ClipLibrary on real folders: listing clips, renaming them, moving them to the trash and
 * copying them out. The movies are small generated files, because the library reads frame rate,
 * picture height and frame count from the movie when no sidecar can be decoded. savedClip builds
 * the usual starting state, with movie, thumbnail and sidecar under one base name. The tests then
 * move, block or delete single files and check both the returned clips and what is left on disk.
 * Where an operation is made to fail, the files are checked after the exception as well.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "base/Json.h"
#include "clips/ClipLibrary.h"
#include "support/MovieFixture.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using test::readText;
using test::writeText;

namespace fs = std::filesystem;

void movie(const fs::path& p, int frames = 10, int height = 36, int duration = 1, int timescale = 25) {
    fs::create_directories(p.parent_path());
    test::MovieFixtureOptions options;
    options.frames = frames;
    options.height = height;
    // Multiplying before dividing keeps the integer result exact: 1080 * 16 / 9 is 1920, and 576
    // gives 1024.
    options.width = height == 36 ? 64 : height * 16 / 9;
    options.frameDuration = duration;
    options.frameTimescale = timescale;
    test::writeMovieFixture(p, options);
}

/// A clip with its movie, thumbnail and sidecar in `folder`.
ReplayClip savedClip(const fs::path& folder, const std::string& base, Date createdAt, const std::string& name = "") {
    ReplayClip clip;
    clip.id = Uuid::random();
    // The base names the files and the name is what the clip is called; left empty, both are the
    // same.
    clip.name = name.empty() ? base : name;
    clip.url = folder / (base + ".mov");
    movie(clip.url);
    clip.thumbnailURL = folder / ".thumbnails" / (base + ".jpg");
    writeText(*clip.thumbnailURL, "jpeg");
    clip.frameRate = FrameRate(1, 25);
    clip.format.width = 64;
    clip.format.height = 36;
    clip.format.frameRate = clip.frameRate;
    // Ten frames, as many as movie() writes by default, but not starting at 0. A clip described
    // from its file alone would say 0 to 9, so these numbers show that the sidecar was used.
    clip.inFrame = 100;
    clip.outFrame = 109;
    clip.startDate = Date(std::chrono::seconds(1'740'000'000));
    clip.createdAt = createdAt;
    clip.sourceName = "Camera A";
    clip.inputName = "Input 1";
    clip.markerLabel = "Goal";
    clip.byteSize = 1;  // stale: refreshed from the file system on load
    clip.notes = "notes";
    ClipLibrary::writeSidecar(clip);
    return clip;
}

// Larger offsets are newer. The dates lie in February 2025, so a movie dated by its freshly
// written file sorts above them.
Date at(int64_t seconds) { return Date(std::chrono::seconds(1'740'000'000 + seconds)); }

TEST(ClipLibrary, ListsMoviesOnlyNewestFirst) {
    test::TemporaryFolder folder;
    const fs::path clips = folder.path() / "Clips";
    test::LogCapture log;
    EXPECT_TRUE(ClipLibrary(clips).load().empty());  // not there yet
    // A folder that does not exist is an ordinary empty library and leaves nothing in the log.
    EXPECT_TRUE(log.messages().empty());

    auto older = savedClip(clips, "Older", at(10));
    auto newer = savedClip(clips, "Newer", at(20));
    auto tieA = savedClip(clips, "TieA", at(15));
    auto tieB = savedClip(clips, "TieB", at(15));
    // The extension in capitals still counts as a movie.
    movie(clips / "Upper.MOV");
    // Valid data, even with the id of "Older", but without a movie of that base name it must not
    // become a clip.
    writeText(clips / "Orphan.ombrelclip.json", toJson(older).dump());
    writeText(clips / ".thumbnails" / "Orphan.jpg", "jpeg");
    writeText(clips / "notes.txt", "x");
    test::MovieFixtureOptions soundOnly;
    // A .mov file with sound and no pictures is left out of the list.
    soundOnly.frames = 0;
    soundOnly.audio = test::MovieFixtureOptions::Audio::pcm;
    soundOnly.audioSeconds = 0.5;
    test::writeMovieFixture(clips / "Sound.mov", soundOnly);

    ClipLibrary library(clips);
    auto list = library.load();
    std::vector<std::string> names;
    for (const auto& c : list) names.push_back(c.name);
    // Older, Newer, TieA, TieB and Upper. The check is an ASSERT because the lines below index
    // into the list.
    ASSERT_EQ(list.size(), 5u);
    // "Upper" has no sidecar: dated by its file, which is newest of all.
    EXPECT_EQ(names[0], "Upper");
    EXPECT_EQ(names[1], "Newer");
    EXPECT_EQ(names[4], "Older");
    // Ties keep the listing's order, whatever it is, on every load.
    std::vector<std::string> again;
    for (const auto& c : library.load()) again.push_back(c.name);
    EXPECT_EQ(again, names);
    EXPECT_EQ(list[1].id, newer.id);
    // The sidecar says 1 byte; the size on disk wins.
    EXPECT_EQ(list[1].byteSize, int64_t(fs::file_size(newer.url)));
    EXPECT_EQ(list[1].thumbnailURL, newer.thumbnailURL);
    EXPECT_EQ(list[1].markerLabel, "Goal");
    (void)tieA;
    (void)tieB;
}

TEST(ClipLibrary, AMovedFolderKeepsSidecarValuesAndDropsThumbnailsThatAreGone) {
    test::TemporaryFolder folder;
    const fs::path before = folder.path() / "Before";
    auto kept = savedClip(before, "Kept", at(1));
    auto lost = savedClip(before, "Lost", at(2));
    // The files move together, but the sidecars inside still hold paths under "Before".
    fs::rename(before, folder.path() / "After");
    // The old place of one thumbnail exists again; the other is gone.
    writeText(*kept.thumbnailURL, "jpeg");

    auto list = ClipLibrary(folder.path() / "After").load();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, lost.id);
    // The URL follows the place where the movie was found, not the one stored in the sidecar.
    EXPECT_EQ(list[0].url, folder.path() / "After" / "Lost.mov");
    // Lost.jpg moved along into After/.thumbnails, but the stored path points into "Before", where
    // it no longer exists, so the clip is left without a thumbnail.
    EXPECT_FALSE(list[0].thumbnailURL);
    EXPECT_EQ(list[0].notes, "notes");
    EXPECT_EQ(list[0].inFrame, 100);
    EXPECT_EQ(list[1].thumbnailURL, kept.thumbnailURL);
}

TEST(ClipLibrary, DescribesAMovieWithoutSidecarFromTheFile) {
    test::TemporaryFolder folder;
    // The expected colorspace changes with the height: 576 lines give rec601, 1080 rec709 and 2160
    // rec2020. The frame counts differ so that a mixed-up movie would show in the out frame.
    struct Case {
        const char* base;
        int height, duration, timescale, frames;
        FrameRate rate;
        VideoColorspace colorspace;
    } cases[] = {
        {"sd", 576, 1, 25, 5, FrameRate(1, 25), VideoColorspace::rec601},
        {"hd", 1080, 1001, 30000, 12, FrameRate(1001, 30000), VideoColorspace::rec709},
        {"uhd", 2160, 1001, 60000, 3, FrameRate(1001, 60000), VideoColorspace::rec2020},
    };
    for (const auto& c : cases) movie(folder.path() / (std::string(c.base) + ".mov"), c.frames, c.height, c.duration, c.timescale);
    // A sidecar that does not decode counts as missing and stays as it is.
    writeText(folder.path() / "hd.ombrelclip.json", "{\"id\": 1}");

    ClipLibrary library(folder.path());
    auto first = library.load();
    auto second = library.load();
    ASSERT_EQ(first.size(), 3u);
    for (const auto& c : cases) {
        // Found by name, which is the file's base name here: the list is ordered by file dates,
        // and these files are written moments apart.
        auto it = std::find_if(first.begin(), first.end(), [&](const auto& clip) { return clip.name == c.base; });
        ASSERT_NE(it, first.end()) << c.base;
        EXPECT_EQ(it->url, folder.path() / (std::string(c.base) + ".mov"));
        EXPECT_EQ(it->frameRate, c.rate) << c.base;
        EXPECT_EQ(it->format.height, c.height);
        EXPECT_EQ(it->format.colorspace, c.colorspace) << c.base;
        EXPECT_EQ(it->inFrame, 0);
        // The out frame is inclusive: 12 frames run from 0 to 11.
        EXPECT_EQ(it->outFrame, c.frames - 1) << c.base;
        EXPECT_EQ(it->sourceName, "—");
        EXPECT_EQ(it->inputName, "—");
        EXPECT_FALSE(it->thumbnailURL);
        EXPECT_EQ(it->byteSize, int64_t(fs::file_size(it->url)));
        auto again = std::find_if(second.begin(), second.end(), [&](const auto& clip) { return clip.name == c.base; });
        EXPECT_NE(again->id, it->id);  // a new id at every load
    }
    // Two loads later the sidecar that does not decode still has its exact bytes.
    EXPECT_EQ(readText(folder.path() / "hd.ombrelclip.json"), "{\"id\": 1}");
}

TEST(ClipLibrary, RenamesTheFilesAndKeepsTheSidecarWhenTheNewOneCannotBeWritten) {
    test::TemporaryFolder folder;
    ClipLibrary library(folder.path());
    auto clip = savedClip(folder.path(), "Goal", at(1));
    EXPECT_EQ(library.rename(clip, " \t "), clip);  // blank: nothing happens
    EXPECT_TRUE(fs::exists(clip.url));

    test::LogCapture log;
    auto renamed = library.rename(clip, "  Goal ");  // its own movie holds the plain name
    EXPECT_EQ(renamed.name, "Goal");
    EXPECT_EQ(renamed.url, folder.path() / "Goal 2.mov");
    EXPECT_EQ(renamed.thumbnailURL, folder.path() / ".thumbnails" / "Goal 2.jpg");
    EXPECT_FALSE(fs::exists(clip.url));
    EXPECT_FALSE(fs::exists(ClipFiles::sidecarURL(clip.url)));
    EXPECT_TRUE(fs::exists(*renamed.thumbnailURL));
    // Equal as a whole, so the new sidecar also carries the new movie and thumbnail paths.
    EXPECT_EQ(replayClipFromJson(Json::readFile(folder.path() / "Goal 2.ombrelclip.json")), renamed);
    // The log gives clip names, not file names, so both sides read the same although the movie is
    // now "Goal 2.mov".
    EXPECT_TRUE(log.contains("Clip renamed: Goal → Goal"));

    // The new sidecar cannot be written: everything goes back, the old sidecar keeps the data.
    const std::string sidecar = readText(ClipFiles::sidecarURL(renamed.url));
    // A folder at the temporary file's path blocks the write. It uses the cleaned form of "Final:
    // cut", with the colon turned into a dot.
    fs::create_directory(folder.path() / "Final. cut.ombrelclip.json.tmp");
    EXPECT_THROW(library.rename(renamed, "Final: cut"), fs::filesystem_error);
    EXPECT_TRUE(fs::exists(renamed.url));
    EXPECT_TRUE(fs::exists(*renamed.thumbnailURL));
    EXPECT_FALSE(fs::exists(folder.path() / "Final. cut.mov"));
    EXPECT_EQ(readText(ClipFiles::sidecarURL(renamed.url)), sidecar);
    auto listed = library.load();
    ASSERT_EQ(listed.size(), 1u);
    // A movie without a readable sidecar gets a new id at each load, so the old id proves that the
    // sidecar still belongs to the movie.
    EXPECT_EQ(listed[0].id, clip.id);
}

/// Records what was trashed, moving it into a folder of its own.
class FolderTrash final : public Trash {
public:
    // Created up front, since a rename into a folder that does not exist fails.
    explicit FolderTrash(fs::path folder) : folder_(std::move(folder)) { fs::create_directories(folder_); }
    fs::path trashItem(const fs::path& item) override {
        auto to = folder_ / item.filename();
        // A rename does not copy between file systems, so the trash has to be on the same one as
        // the clips. Here both lie in one temporary folder.
        fs::rename(item, to);  // throws for a missing file
        return to;
    }

private:
    fs::path folder_;
};

TEST(ClipLibrary, DeleteMovesMovieAndSidecarToTheTrashAndDropsTheThumbnail) {
    test::TemporaryFolder folder;
    const fs::path clips = folder.path() / "Clips";
    ClipLibrary library(clips, std::make_shared<FolderTrash>(folder.path() / "Trash"));
    auto clip = savedClip(clips, "Goal", at(1));
    test::LogCapture log;
    library.remove(clip);
    EXPECT_TRUE(fs::exists(folder.path() / "Trash" / "Goal.mov"));
    EXPECT_TRUE(fs::exists(folder.path() / "Trash" / "Goal.ombrelclip.json"));
    EXPECT_FALSE(fs::exists(*clip.thumbnailURL));
    EXPECT_TRUE(log.contains("Clip moved to Trash: Goal"));

    auto gone = savedClip(clips, "Gone", at(2));
    // With the movie gone, the trash throws on it. The sidecar and thumbnail must still be in
    // place afterwards, so they may not be given up before the movie is dealt with.
    fs::remove(gone.url);
    EXPECT_THROW(library.remove(gone), fs::filesystem_error);
    EXPECT_TRUE(fs::exists(ClipFiles::sidecarURL(gone.url)));
    EXPECT_TRUE(fs::exists(*gone.thumbnailURL));
}

TEST(ClipLibrary, CopyReplacesAnotherFileButNeverTheClipsOwnMovie) {
    test::TemporaryFolder folder;
    ClipLibrary library(folder.path());
    auto clip = savedClip(folder.path(), "Goal", at(1));
    // Read before any copy, as the reference for the destination and for the clip's own movie.
    const std::string bytes = readText(clip.url);

    const fs::path elsewhere = folder.path() / "Out" / "copy.mov";
    writeText(elsewhere, "an older file");
    test::LogCapture log;
    EXPECT_EQ(library.exportCopy(clip, elsewhere), elsewhere);
    EXPECT_EQ(readText(elsewhere), bytes);
    EXPECT_TRUE(log.contains("Clip copied to " + elsewhere.string()));
    // The copy is the bare movie; its sidecar does not go along.
    EXPECT_FALSE(fs::exists(folder.path() / "Out" / "copy.ombrelclip.json"));
    size_t entries = std::distance(fs::directory_iterator(folder.path() / "Out"), fs::directory_iterator());
    EXPECT_EQ(entries, 1u);  // no temporary left behind

    fs::create_symlink(clip.url, folder.path() / "link.mov");
    // Three ways to reach the same file: its plain path, one with a "." component and a symbolic
    // link. Comparing the paths as written would miss the last two.
    for (const fs::path& own : {clip.url, folder.path() / "." / "Goal.mov", folder.path() / "link.mov"}) {
        EXPECT_THROW(library.exportCopy(clip, own), ClipLibraryError) << own;
        EXPECT_EQ(readText(clip.url), bytes) << own;
    }
    EXPECT_TRUE(log.contains("Copy failed: The copy would replace the clip's own movie."));

    // A copy that fails leaves the destination as it was.
    fs::remove(clip.url);
    // The destination still holds the earlier good copy, so the failure must come before that file
    // is replaced or emptied.
    EXPECT_THROW(library.exportCopy(clip, elsewhere), fs::filesystem_error);
    EXPECT_EQ(readText(elsewhere), bytes);
}

}  // namespace
}  // namespace velmorant
