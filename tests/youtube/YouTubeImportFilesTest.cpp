#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "FakeTool.h"
#include "support/TestSupport.h"
#include "youtube/YouTubeImporter.h"

using namespace velmorant;

namespace {

std::string repeated(const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

void age(const std::filesystem::path& path, Date now, std::chrono::hours hours) {
    const auto when = now - hours;
    std::filesystem::last_write_time(
        path, std::chrono::file_clock::from_sys(std::chrono::time_point_cast<std::chrono::system_clock::duration>(when)));
}

}  // namespace

TEST(YouTubeImportFiles, TitlesBecomeSafeBoundedNames) {
    const std::pair<std::string, std::string> cases[] = {
        {"A/B: Live at C?", "A B Live at C"},
        {"AC/DC: Live at River Plate?", "AC DC Live at River Plate"},
        {"one\ttwo\nthree \r\n four", "one two three four"},
        {"...Hidden", "Hidden"},
        {"...", "YouTube abc123"},
        {"", "YouTube abc123"},
        {". x", "x"},
        {". . .", ". ."},
        {"../../etc/passwd", ".. etc passwd"},
        {"a\x01" "b\u200Bc", "a b c"},
        {repeated("a", 150), repeated("a", 120)},
        {repeated("\u20AC", 100), repeated("\u20AC", 66)},
        // Precomposed "é" takes 2 bytes, decomposed 3: 66 of them fill 198 bytes.
        {repeated("\u00E9", 100), repeated("\u00E9", 66)},
        // Each emoji is one character of 4 bytes: the budget stops at 50.
        {repeated("\U0001F600", 300), repeated("\U0001F600", 50)},
    };
    for (const auto& [title, expected] : cases) EXPECT_EQ(YouTubeImporter::sanitizedTitle(title, "abc123"), expected) << title;
    // The id is the tool's too: it cannot make a path either.
    EXPECT_EQ(YouTubeImporter::sanitizedTitle("", "../x/y"), "YouTube .. x y");
    EXPECT_EQ(YouTubeImporter::sanitizedTitle("///", "video"), "YouTube video");
}

TEST(YouTubeImportFiles, ReservationTakesTheFirstFreeName) {
    test::TemporaryFolder folder;
    test::writeText(folder.path() / "Title.mp4", "original");
    test::writeText(folder.path() / "Title 2.mp4", "");
    const auto reserved = YouTubeImporter::reserveUniqueFile(folder.path(), "Title", "mp4");
    EXPECT_EQ(reserved, folder.path() / "Title 3.mp4");
    EXPECT_EQ(std::filesystem::file_size(reserved), 0u);
    EXPECT_EQ(test::readText(folder.path() / "Title.mp4"), "original");

    EXPECT_THROW(YouTubeImporter::reserveUniqueFile(folder.path(), "../escape", "mp4"), YouTubeImportFailure);
    EXPECT_FALSE(std::filesystem::exists(folder.path().parent_path() / "escape.mp4"));
}

TEST(YouTubeImportFiles, AFolderThatCannotTakeTheFileFailsAtOnce) {
    test::TemporaryFolder folder;
    // Not a folder: every name would fail the same way, so the first failure ends the search.
    test::writeText(folder.path() / "file", "");
    try {
        YouTubeImporter::reserveUniqueFile(folder.path() / "file", "Title", "mp4");
        ADD_FAILURE();
    } catch (const YouTubeImportFailure& failure) {
        EXPECT_EQ(failure, YouTubeImportFailure::cannotWrite(std::strerror(ENOTDIR)));
    }
}

TEST(YouTubeImportFiles, AReadOnlyFolderFailsAtOnce) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    test::TemporaryFolder folder;
    ::chmod(folder.path().c_str(), 0555);
    try {
        YouTubeImporter::reserveUniqueFile(folder.path(), "Title", "mp4");
        ADD_FAILURE();
    } catch (const YouTubeImportFailure& failure) {
        EXPECT_EQ(failure, YouTubeImportFailure::cannotWrite(std::strerror(EACCES)));
    }
    ::chmod(folder.path().c_str(), 0755);
}

TEST(YouTubeImportFiles, AFullFolderNamesTheBase) {
    test::TemporaryFolder folder;
    for (int n = 1; n <= 999; ++n)
        test::writeText(folder.path() / (n == 1 ? std::string("T.mp4") : "T " + std::to_string(n) + ".mp4"), "");
    try {
        YouTubeImporter::reserveUniqueFile(folder.path(), "T", "mp4");
        ADD_FAILURE();
    } catch (const YouTubeImportFailure& failure) {
        EXPECT_EQ(failure.errorDescription(), "The video could not be saved: too many files named T");
    }
}

TEST(YouTubeImportFiles, StaleLeftoversAreSweptAndCounted) {
    test::TemporaryFolder root;
    const auto temp = root.path() / "tmp", downloads = root.path() / "downloads", bin = root.path() / "bin";
    const Date now = std::chrono::system_clock::now();
    const auto make = [&](const std::filesystem::path& path, int hours, bool folder = false) {
        if (folder) {
            test::writeText(path / "video.mp4", "x");
            age(path / "video.mp4", now, std::chrono::hours(hours));
        } else {
            test::writeText(path, "x");
        }
        age(path, now, std::chrono::hours(hours));
    };
    make(temp / "velmorant-youtube-old", 13, true);
    make(temp / "velmorant-youtube-new", 11, true);
    make(temp / "velmorant-ytdlp-dl-old", 13);
    make(temp / "other-old", 13);
    make(temp / ".velmorant-import-x.mp4", 13);
    make(downloads / ".velmorant-import-x.mp4", 13);
    make(downloads / ".velmorant-import-x.mov", 13);
    make(downloads / "Title.mp4", 13);
    make(bin / ".yt-dlp-123", 13);
    make(bin / "yt-dlp", 13);

    test::LogCapture log;
    EXPECT_EQ(YouTubeImporter::removeStaleFiles(temp, downloads, now, bin), 4u);
    EXPECT_EQ(test::folderNames(temp), (std::vector<std::string>{".velmorant-import-x.mp4", "other-old",
                                                                 "velmorant-youtube-new"}));
    EXPECT_EQ(test::folderNames(downloads), (std::vector<std::string>{".velmorant-import-x.mov", "Title.mp4"}));
    EXPECT_EQ(test::folderNames(bin), (std::vector<std::string>{"yt-dlp"}));
    EXPECT_TRUE(log.contains("Add from YouTube: removed 4 leftover temporary item(s)"));

    // A missing downloads folder: the other sweep still runs; nothing removed, nothing logged.
    make(temp / "velmorant-ytdlp-x", 20);
    test::LogCapture second;
    EXPECT_EQ(YouTubeImporter::removeStaleFiles(temp, root.path() / "missing", now), 1u);
    test::LogCapture third;
    EXPECT_EQ(YouTubeImporter::removeStaleFiles(temp, root.path() / "missing", now), 0u);
    for (const auto& message : third.messages()) EXPECT_EQ(message.find("Add from YouTube"), std::string::npos);
}
