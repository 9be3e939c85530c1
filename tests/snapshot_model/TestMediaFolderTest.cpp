// Where the test media go and which folders are refused: the user's own temporary folder, a
// private folder, never a link or another user's folder; files replaced in one step.
#include <gtest/gtest.h>

#include <fstream>

#include <QImage>
#include <sys/stat.h>

#include "SnapshotMediaFixture.h"
#include "snapshot/model/SnapshotPalette.h"
#include "snapshot/model/TestMediaFolder.h"
#include "snapshot/model/TestPictures.h"

namespace velmorant::test {
namespace {

using namespace DebugSnapshot;

// Permission bits of the path itself. `lstat` does not follow a link, so a link is not mistaken
// for its target, and the mask drops the file type. If the call fails the zeroed struct gives 0,
// which matches none of the expected modes.
mode_t modeOf(const std::filesystem::path& path) {
    struct stat info{};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 0777;
}

TEST(TestMediaFolderRoot, IsTmpdirElseTheRuntimeFolderElseTmp) {
    struct Case {
        std::optional<std::string> tmpdir, runtime;
        std::string root;
    };
    // An empty variable counts as an unset one; otherwise the media would go to a path relative to
    // the working folder.
    const Case cases[] = {
        {"/scratch/a", "/run/user/7", "/scratch/a"},
        {"", "/run/user/7", "/run/user/7"},
        {std::nullopt, "/run/user/7", "/run/user/7"},
        {std::nullopt, std::nullopt, "/tmp"},
        {"", "", "/tmp"},
    };
    for (const Case& c : cases) {
        // Both variables are set in every round, so the environment the tests were started in
        // cannot decide a case.
        ScopedEnvironment tmpdir("TMPDIR", c.tmpdir);
        ScopedEnvironment runtime("XDG_RUNTIME_DIR", c.runtime);
        EXPECT_EQ(TestMediaFolder::temporaryRoot(), std::filesystem::path(c.root));
        EXPECT_EQ(TestMediaFolder::location(), std::filesystem::path(c.root) / "velmorant-snapshot-media");
    }
}

TEST(TestMediaFolderPrepare, MakesAPrivateFolderAndNarrowsAnOwnOpenOne) {
    TemporaryFolder scratch;
    // Neither "nested" nor "tmp" exists yet, so `prepare` has to make the parents as well.
    const auto folder = TestMediaFolder::location(scratch.path() / "nested" / "tmp");
    std::string reason;
    ASSERT_TRUE(TestMediaFolder::prepare(folder, &reason)) << reason;
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_TRUE(TestMediaFolder::isOwn(folder));

    ::chmod(folder.c_str(), 0777);
    // A folder of one's own that is open to others is not refused but narrowed back to 0700.
    ASSERT_TRUE(TestMediaFolder::prepare(folder, &reason)) << reason;
    EXPECT_EQ(modeOf(folder), 0700u);
}

TEST(TestMediaFolderPrepare, RefusesWhatIsNotThisUsersOwnFolder) {
    TemporaryFolder scratch;
    const auto elsewhere = scratch.path() / "elsewhere";
    std::filesystem::create_directories(elsewhere);

    const auto link = scratch.path() / "link" / TestMediaFolder::folderName;
    std::filesystem::create_directories(link.parent_path());
    // The target is an ordinary folder of this user, so only the link itself can be the reason for
    // the refusal.
    std::filesystem::create_directory_symlink(elsewhere, link);

    const auto file = scratch.path() / "file" / TestMediaFolder::folderName;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "x";

    // This path runs through the regular file made above. No folder can be created below a file,
    // so the creation itself fails, not the check of what was found.
    const auto underFile = scratch.path() / "file" / TestMediaFolder::folderName / "tmp" / TestMediaFolder::folderName;
    const auto others = scratch.path() / "others" / TestMediaFolder::folderName;
    std::filesystem::create_directories(others);

    struct Case {
        std::filesystem::path folder;
        // Passed as the expected owner. The folder "others" really belongs to this user; asking
        // for the next user id makes it count as another's, without the rights a change of owner
        // would need.
        uid_t owner;
        std::string reason;
    };
    const Case cases[] = {
        {link, geteuid(), "is not a folder"},
        {file, geteuid(), "is not a folder"},
        {underFile, geteuid(), "cannot create"},
        {others, geteuid() + 1, "belongs to another user"},
    };
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_FALSE(TestMediaFolder::prepare(c.folder, &reason, c.owner)) << c.folder;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        // `isOwn` has to agree with `prepare` on each case, also on the path that could not be
        // created.
        EXPECT_FALSE(TestMediaFolder::isOwn(c.folder, c.owner)) << c.folder;
    }
    // Nothing was changed in the folder a link pointed at.
    EXPECT_EQ(modeOf(elsewhere), modeOf(scratch.path()));
}

TEST(WriteFileAtomically, ReplacesWholeAndLeavesNothingOnFailure) {
    TemporaryFolder scratch;
    const auto file = scratch.path() / "Promo.mkv";
    // Longer than the new content on purpose: writing over it in place without cutting it off
    // would leave a tail behind.
    std::ofstream(file) << "an older and much longer content";
    ASSERT_TRUE(writeFileAtomically(file, QByteArray("not a movie")));
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a movie");
    // The name of the target is the only one left, so no helper file remains beside it.
    EXPECT_EQ(filesIn(scratch.path()), std::vector<std::string>{"Promo.mkv"});

    // A missing parent folder is a failure and is not created on the way.
    EXPECT_FALSE(writeFileAtomically(scratch.path() / "absent" / "Promo.mkv", QByteArray("x")));
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "absent"));
}

TEST(TestPictures, SolidAndBarredPicturesAre720pWithTheBarNearTheLowerLeft) {
    TemporaryFolder scratch;
    const auto file = scratch.path() / "Sponsor Acme.png";
    ASSERT_TRUE(TestPictures::writePNG(TestPictures::withBar(SnapshotPalette::orange), file));
    const QImage read(QString::fromStdString(file.string()));
    ASSERT_EQ(read.size(), QSize(1280, 720));
    const QColor orange = QColor::fromRgb(SnapshotPalette::orange);
    // White at 85 % over the fill.
    const QColor bar(int(255 * 0.85 + orange.red() * 0.15 + 0.5), int(255 * 0.85 + orange.green() * 0.15 + 0.5),
                     int(255 * 0.85 + orange.blue() * 0.15 + 0.5));
    // The two points inside and the four just outside pin the bar to about x 80 to 600 and y 550
    // to 640. Inside it the mix may differ by 2 in rounding; outside, the fill must match exactly.
    EXPECT_TRUE(near(read.pixelColor(81, 551), bar, 2));
    EXPECT_TRUE(near(read.pixelColor(598, 638), bar, 2));
    EXPECT_TRUE(near(read.pixelColor(79, 600), orange, 0));
    EXPECT_TRUE(near(read.pixelColor(300, 549), orange, 0));
    EXPECT_TRUE(near(read.pixelColor(300, 640), orange, 0));
    EXPECT_TRUE(near(read.pixelColor(601, 600), orange, 0));

    const QImage solid = TestPictures::solid(SnapshotPalette::indigo);
    EXPECT_EQ(solid.size(), QSize(1280, 720));
    // `pixel` returns the alpha too, so the palette colour is made opaque before the comparison.
    EXPECT_EQ(solid.pixel(100, 600), SnapshotPalette::indigo | 0xff000000u);
}

}  // namespace
}  // namespace velmorant::test
