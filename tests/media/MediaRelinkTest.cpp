#include <gtest/gtest.h>

#include "support/LibraryScratch.h"

namespace velmorant {
namespace {

namespace fs = std::filesystem;
using test::LibraryScratch;
using RelinkError = MediaLibrary::RelinkError;

class MediaRelinkTest : public LibraryScratch {
protected:
    /// Imports the files, then deletes their folder so that they are all missing.
    std::vector<Uuid> importThenLose(const std::vector<fs::path>& files) {
        auto report = importNow(files);
        EXPECT_EQ(report.added.size(), files.size());
        fs::remove_all(media() / "old");
        for (const auto& id : report.added) EXPECT_FALSE(library_->checkAvailable(id));
        settle();
        announced_.clear();
        return report.added;
    }
    /// Stands still, so that restored thumbnails land in one batch however slow the machine is.
    TestHostClock stillClock_;
};

TEST_F(MediaRelinkTest, RelinkRefusesWithTheOperatorsTexts) {
    open();
    const auto ids = importThenLose({place("still.png", media() / "old/still.png"), place("tone.wav", media() / "old/tone.wav")});
    place("movie2997.mov", media() / "new/movie.mov");
    place("still.png", media() / "new/picture.png");
    struct Case {
        Uuid id;
        fs::path to;
        RelinkError expected;
        std::string text;
    };
    const std::vector<Case> cases{
        {Uuid::random(), media() / "new/movie.mov", RelinkError::notInLibrary(), "That item is no longer in Media."},
        {ids[0], media() / "new/absent.png", RelinkError::fileNotFound("absent.png"), "absent.png can't be found."},
        {ids[0], media() / "new/movie.mov", RelinkError::wrongKind("movie.mov", MediaKind::image),
         "movie.mov is not an image, like the missing item."},
        {ids[1], media() / "new/picture.png", RelinkError::wrongKind("picture.png", MediaKind::audio),
         "picture.png is not a video, like the missing item."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            library_->relink(c.id, c.to);
            ADD_FAILURE() << "relinked";
        } catch (const RelinkError& error) {
            EXPECT_EQ(error, c.expected);
            EXPECT_EQ(error.errorDescription(), c.text);
        }
    }
    settle();
    EXPECT_TRUE(announced_.empty());
}

TEST_F(MediaRelinkTest, ARelinkedAssetKeepsItsIdentityAndNamesTheOthersOfItsFolder) {
    open();
    const auto ids = importThenLose({place("movie2997.mov", media() / "old/a/one.mov"),
                                     place("movie2997.mov", media() / "old/b/one.mov"),
                                     place("movie2997.mov", media() / "old/two.mov"),
                                     place("still.png", media() / "old/three.png")});
    const auto before = asset(ids[0]);
    place("movie2997.mov", media() / "new/one.mov");
    place("movie5994.mp4", media() / "new/two.mov");
    place("movie2997.mov", media() / "new/other.mov");
    test::LogCapture log;

    const auto candidates = library_->relink(ids[0], media() / "new/one.mov");
    // The other "one.mov" and "two.mov" are there; "three.png" is not; the relinked one never is.
    EXPECT_EQ(candidates, (std::vector<Uuid>{ids[1], ids[2]}));
    const auto after = asset(ids[0]);
    EXPECT_FALSE(after.missing);
    EXPECT_EQ(after.url, media() / "new/one.mov");
    EXPECT_EQ(after.name, before.name);
    EXPECT_TRUE(after.bookmark.has_value());
    EXPECT_TRUE(log.contains("Media: relinked one to one.mov"));

    // Unknown ids are left out of the count, and so is a file of another kind.
    auto sound = asset(ids[3]);
    sound.kind = MediaKind::audio;
    library_->update(sound);
    place("still.png", media() / "new/three.png");
    EXPECT_EQ(library_->relinkAll({ids[1], Uuid::random(), ids[2], ids[3]}, media() / "new"), 2);
    settle();
    EXPECT_FALSE(asset(ids[1]).missing);
    EXPECT_EQ(asset(ids[1]).url, media() / "new/one.mov");
    // The reprobe took the new file's facts: a 59.94 movie of one second.
    EXPECT_NEAR(asset(ids[2]).frameRate, 60000.0 / 1001, 0.01);
    EXPECT_NEAR(asset(ids[2]).duration, 1.0, 0.1);
    EXPECT_TRUE(asset(ids[3]).missing);
}

TEST_F(MediaRelinkTest, AReprobeKeepsAStillsDurationAndAppliesOnlyToTheFileItProbed) {
    open();
    const auto ids = importThenLose({place("still.png", media() / "old/still.png"), place("movie2997.mov", media() / "old/clip.mov")});
    auto still = asset(ids[0]);
    still.duration = 4;
    library_->update(still);
    place("still.png", media() / "new/still.png");
    place("movie5994.mp4", media() / "new/clip.mov");
    place("movie2997.mov", media() / "newer/clip.mov");
    settle();
    announced_.clear();

    library_->relink(ids[0], media() / "new/still.png");
    library_->relink(ids[1], media() / "new/clip.mov");
    library_->relink(ids[1], media() / "newer/clip.mov");
    settle();
    EXPECT_EQ(asset(ids[0]).duration, 4);
    const auto clip = asset(ids[1]);
    EXPECT_EQ(clip.url, media() / "newer/clip.mov");
    EXPECT_NEAR(clip.frameRate, 30000.0 / 1001, 0.01);
    EXPECT_NEAR(clip.duration, 0.5, 0.1);
    // Three relinks and three reprobes, each saved and announced.
    EXPECT_EQ(announced_.size(), 6u);
}

TEST_F(MediaRelinkTest, LostThumbnailsAreMadeAgainAfterARefresh) {
    open(stillClock_);
    const auto report = importNow({place("movie2997.mov", media() / "clip.mov"), place("still.png", media() / "still.png"),
                                   place("tone.wav", media() / "tone.wav"), place("still.png", media() / "away.png")});
    ASSERT_EQ(report.added.size(), 4u);
    fs::remove(media() / "away.png");
    library_->refreshMissing();
    settle();
    int notices = 0;
    auto listening = imageCache_.connectThumbnailsRestored([&] { ++notices; });

    // Nothing lost: no probe, no save, no notice, no log line.
    test::LogCapture quiet;
    announced_.clear();
    library_->refreshMissing();
    settle();
    EXPECT_TRUE(announced_.empty());
    EXPECT_EQ(notices, 0);
    EXPECT_TRUE(quiet.messages().empty());

    // The system clears the cache: the files come back at the same paths, so no save, but a notice.
    const auto thumbnail = *asset(report.added[0]).thumbnailURL;
    fs::remove_all(thumbnail.parent_path());
    fs::create_directories(thumbnail.parent_path());
    test::LogCapture log;
    library_->refreshMissing();
    settle();
    EXPECT_TRUE(fs::exists(thumbnail));
    EXPECT_TRUE(fs::exists(*asset(report.added[1]).thumbnailURL));
    EXPECT_TRUE(announced_.empty());
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(log.contains("Media: 2 thumbnail(s) made again (the system had cleared them)"));
    EXPECT_TRUE(library_->thumbnailRestoreFailed().empty());

    // A present file that no longer decodes is remembered and not tried again.
    fs::remove(*asset(report.added[1]).thumbnailURL);
    writeText(media() / "still.png", "no longer a picture");
    library_->refreshMissing();
    settle();
    EXPECT_EQ(library_->thumbnailRestoreFailed(), (std::set<Uuid>{report.added[1]}));
}

}  // namespace
}  // namespace velmorant
