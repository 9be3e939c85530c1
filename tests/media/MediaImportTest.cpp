/*
 * Exercises the import of files and folders into the media library, from expanding the given paths
 * to the report handed back. `MediaImport::expand` turns paths into an ordered candidate list, and
 * the library then adds or skips each candidate and describes the outcome in a
 * `MediaImportReport`. The `LibraryScratch` fixture supplies the scratch folder, the library and
 * `announced_`, which collects the documents the library announces. Tests that call `importItems`
 * themselves must call `settle` before reading what the callbacks stored.
 */
#include <gtest/gtest.h>

#include "support/LibraryScratch.h"

namespace velmorant {
namespace {

namespace fs = std::filesystem;
using test::LibraryScratch;
using Reason = MediaImportSkip::Reason;

class MediaImportTest : public LibraryScratch {};

// Strips the scratch folder from each path so that lists can be compared as plain text. The work
// is on the path text alone and links are not resolved, so a file reached through a link would
// show up under the link's name.
std::vector<std::string> relativeNames(const std::vector<MediaImport::ImportFile>& files, const fs::path& base) {
    std::vector<std::string> names;
    for (const auto& file : files) names.push_back(file.url.lexically_relative(base).string());
    return names;
}

TEST_F(MediaImportTest, AFolderExpandsToItsMediaInNaturalOrderWithoutHiddenFilesOrLinkedFolders) {
    const auto folder = media() / "drop";
    // The same movie stands behind each name, so differences in the result come from the names:
    // `x.mkv` is marked unsupported by its extension, not its content.
    for (const char* name : {"b.mov", "A.mp4", "x.mkv", "sub/c.mov", "clip 10.mov", "clip 2.mov"})
        place("movie2997.mov", folder / name);
    writeText(folder / "notes.txt", "text");
    place("movie2997.mov", folder / ".hidden.mov");
    // The file's own name is not hidden, but its folder's is, and that is enough to leave it out.
    place("movie2997.mov", folder / ".dot/inside.mov");
    // Links to folders are not entered, not even a loop back to the top.
    fs::create_directory_symlink(folder, folder / "sub/loop");
    fs::create_directory_symlink(media() / "elsewhere", folder / "linked");
    place("movie2997.mov", media() / "elsewhere/far.mov");

    const auto files = MediaImport::expand({folder});
    // Order follows the relative path: letter case is ignored, so `A.mp4` precedes `b.mov`; 2
    // precedes 10; and `sub/c.mov` sorts by its folder name, between the clips and `x.mkv`.
    EXPECT_EQ(relativeNames(files, folder),
              (std::vector<std::string>{"A.mp4", "b.mov", "clip 2.mov", "clip 10.mov", "sub/c.mov", "x.mkv"}));
    EXPECT_TRUE(files.back().unsupported);
    EXPECT_FALSE(files.front().unsupported);

    // Given directly, anything is a candidate; the container list marks what is refused.
    const auto direct = MediaImport::expand({folder / "notes.txt", folder / "x.mkv", folder / ".hidden.mov"});
    // The given order is kept, and a hidden file named outright is accepted. `notes.txt` is not
    // marked here; the import itself later reports it as an unsupported format.
    EXPECT_EQ(direct, (std::vector<MediaImport::ImportFile>{
                          {folder / "notes.txt", false}, {folder / "x.mkv", true}, {folder / ".hidden.mov", false}}));
}

TEST_F(MediaImportTest, NaturalOrderComparesDigitRunsByValueAndIgnoresCase) {
    EXPECT_TRUE(MediaImport::naturalLess("clip 2", "clip 10"));
    EXPECT_FALSE(MediaImport::naturalLess("clip 10", "clip 2"));
    EXPECT_TRUE(MediaImport::naturalLess("a.mp4", "B.mov"));
    // Needs both rules at once: byte by byte, `c` sorts after `C` and the digit 9 after the digit
    // 1.
    EXPECT_TRUE(MediaImport::naturalLess("clip 9", "Clip 11"));
    // An ordering passed to a standard sort must never put a value before its equal.
    EXPECT_FALSE(MediaImport::naturalLess("same", "same"));
}

TEST_F(MediaImportTest, AFolderImportReportsWhatItAddedAndSkipped) {
    const auto folder = media() / "drop";
    place("movie2997.mov", folder / "b.mov");
    place("movie5994.mp4", folder / "A.mp4");
    place("still.png", folder / "sub/c.png");
    place("movie2997.mov", folder / "x.mkv");
    writeText(folder / "notes.txt", "text");
    const auto target = MediaFolder::clips().id;

    auto& library = open();
    test::LogCapture log;
    // The folder expands to four candidates and leaves out `notes.txt`, which is then given by
    // itself. That makes the five in the log line: three added and two skipped.
    const auto report = importNow({folder, folder / "notes.txt"}, target);
    EXPECT_EQ(report.added.size(), 3u);
    EXPECT_EQ(report.inLibrary, report.added);
    EXPECT_EQ(report.skipped, (std::vector<MediaImportSkip>{{"x.mkv", Reason::unsupportedFormat},
                                                            {"notes.txt", Reason::unsupportedFormat}}));
    EXPECT_EQ(report.summary, "Added 3 items. Skipped 2: x.mkv (format not supported), notes.txt (format not supported).");
    EXPECT_TRUE(log.contains("Media import: added 3 of 5, skipped 2"));

    // Ids come in expansion order, so index 0 is `A.mp4`, 1 is `b.mov` and 2 is `sub/c.png`.
    const auto a = asset(report.added[0]);
    EXPECT_EQ(a.name, "A");
    EXPECT_EQ(a.url, folder / "A.mp4");
    EXPECT_EQ(a.kind, MediaKind::video);
    // The tolerance is tight enough to tell 59.94 from a rate rounded to 60.
    EXPECT_NEAR(a.frameRate, 60000.0 / 1001, 0.01);
    EXPECT_TRUE(a.hasAudio);
    EXPECT_EQ(a.folderID, target);
    EXPECT_TRUE(a.bookmark.has_value());
    ASSERT_TRUE(a.thumbnailURL.has_value());
    EXPECT_TRUE(fs::exists(*a.thumbnailURL));
    EXPECT_NEAR(asset(report.added[1]).frameRate, 30000.0 / 1001, 0.01);
    EXPECT_EQ(asset(report.added[2]).kind, MediaKind::image);
    EXPECT_EQ(library.document().assets.size(), 3u);
}

TEST_F(MediaImportTest, DuplicatesAreRecognisedByPathAndLetterCaseCounts) {
    const auto clip = place("movie2997.mov", media() / "Clip.mov");
    // Differs from the first file only in letter case, so the scratch folder must be on a
    // case-sensitive file system for both to exist.
    const auto lower = place("movie5994.mp4", media() / "clip.mov");
    fs::create_symlink(clip, media() / "link.mov");
    writeText(media() / "broken.mp4", "not a movie");
    open();

    auto first = importNow({clip, clip, media() / "broken.mp4", media() / "broken.mp4"});
    ASSERT_EQ(first.added.size(), 1u);
    // `Clip.mov` was given twice, yet its id is listed once.
    EXPECT_EQ(first.inLibrary, first.added);
    // A file that could not be opened is tried again, not taken for a duplicate.
    EXPECT_EQ(first.skipped, (std::vector<MediaImportSkip>{{"Clip.mov", Reason::duplicate},
                                                           {"broken.mp4", Reason::cannotOpen},
                                                           {"broken.mp4", Reason::cannotOpen}}));

    // Through a link the same file is already there; another file differing in case is not.
    auto second = importNow({media() / "link.mov", lower});
    ASSERT_EQ(second.added.size(), 1u);
    EXPECT_EQ(asset(second.added[0]).url, lower);
    EXPECT_EQ(second.skipped, (std::vector<MediaImportSkip>{{"link.mov", Reason::duplicate}}));
    // Holds the existing asset's id for the skipped duplicate as well as the new one, in the order
    // given, so a caller can find an asset for each of these two paths.
    EXPECT_EQ(second.inLibrary, (std::vector<Uuid>{first.added[0], second.added[0]}));
}

TEST_F(MediaImportTest, AnEmptyImportReportsNothingAdded) {
    open();
    test::LogCapture log;
    std::vector<std::pair<int64_t, int64_t>> progress;
    std::optional<MediaImportReport> report;
    // The callbacks write to locals by reference, so `settle` has to run before those are read or
    // go out of scope.
    library_->importItems({}, std::nullopt, [&](int64_t done, int64_t total) { progress.emplace_back(done, total); },
                          [&](MediaImportReport r) { report = r; });
    settle();
    // Progress is reported once even with nothing to do, and the report still arrives, but no
    // document is announced.
    EXPECT_EQ(progress, (std::vector<std::pair<int64_t, int64_t>>{{0, 0}}));
    ASSERT_TRUE(report);
    EXPECT_EQ(report->summary, "Nothing added.");
    EXPECT_TRUE(log.contains("Media import: added 0 of 0"));
    EXPECT_TRUE(announced_.empty());
}

TEST_F(MediaImportTest, SummaryAndCaptionTexts) {
    EXPECT_EQ(MediaImportReport::summaryFor(2, {{"a.mkv", Reason::unsupportedFormat},
                                                {"b.mov", Reason::duplicate},
                                                {"c.mp4", Reason::cannotOpen}}),
              "Added 2 items. Skipped 3: a.mkv (format not supported), b.mov (already in Media), c.mp4 (can't be "
              "opened).");
    EXPECT_EQ(MediaImportReport::summaryFor(1, {}), "Added 1 item.");
    std::vector<MediaImportSkip> twelve;
    // Twelve skips exceed the number named in full: `f0` to `f7` are listed, and the other 12 - 8
    // = 4 are only counted.
    for (int i = 0; i < 12; ++i) twelve.push_back({"f" + std::to_string(i) + ".mkv", Reason::unsupportedFormat});
    const auto text = MediaImportReport::summaryFor(0, twelve);
    EXPECT_TRUE(text.starts_with("Nothing added. Skipped 12: f0.mkv (format not supported), "));
    EXPECT_TRUE(text.ends_with("f7.mkv (format not supported), and 4 more.")) << text;
    EXPECT_EQ(text.find("f8.mkv"), std::string::npos);

    // The text names the item being worked on, one more than those done, but never beyond the
    // total: 0 of 4 done reads as 1, 4 of 4 stays at 4, and 0 of 0 stays at 0.
    EXPECT_EQ((MediaImportProgress{0, 4}.text()), "Adding 1 of 4\u2026");
    EXPECT_EQ((MediaImportProgress{4, 4}.text()), "Adding 4 of 4\u2026");
    EXPECT_EQ((MediaImportProgress{0, 0}.text()), "Adding 0 of 0\u2026");
}

TEST_F(MediaImportTest, ALongImportStoresItsAssetsInTimedBatches) {
    const auto folder = media() / "many";
    for (int i = 0; i < 7; ++i) place("still.png", folder / ("s" + std::to_string(i) + ".png"));
    struct Case {
        int64_t step;
        size_t saves;
    };
    // Every reading of the clock moves it on by `step`: 0.1 s flushes after every third file.
    for (const auto& c : {Case{0, 1}, Case{100'000'000, 3}}) {
        SCOPED_TRACE(c.step);
        // Without a fresh library the second round would find the seven stills already there and
        // add none.
        fs::remove(libraryFile());
        test::SteppingClock clock(c.step);
        open(clock);
        std::vector<int64_t> progress;
        std::optional<MediaImportReport> report;
        library_->importItems({folder}, std::nullopt, [&](int64_t done, int64_t) { progress.push_back(done); },
                              [&](MediaImportReport r) { report = r; });
        settle();
        ASSERT_TRUE(report);
        EXPECT_EQ(report->added.size(), 7u);
        EXPECT_EQ(announced_.size(), c.saves);
        // Batches add to each other, so the last announced document holds all seven assets.
        EXPECT_EQ(announced_.back().assets.size(), 7u);
        EXPECT_EQ(progress, (std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6, 7}));
        // `clock` is local to this round while `library_` belongs to the fixture, so the library
        // is shut down before the clock goes away.
        library_->shutdown();
    }
}

TEST_F(MediaImportTest, AFileNameThatIsNotUtf8KeepsItsBytes) {
    // The byte 0xFE never occurs in valid UTF-8, so the name cannot be stored as ordinary text
    // without loss.
    const auto odd = place("movie2997.mov", media() / "take \xfe.mov");
    open();
    const auto report = importNow({odd});
    ASSERT_EQ(report.added.size(), 1u);
    // The save must have reached the file before the library is opened again, or the reload could
    // miss the new asset.
    library_->waitForPendingSaves();
    open();  // reloaded from the file
    const auto reloaded = asset(report.added[0]);
    EXPECT_EQ(reloaded.url, odd);
    // The display name shows U+FFFD in place of the bad byte, while the path above keeps the byte
    // itself and so still finds the file.
    EXPECT_EQ(reloaded.name, "take \xEF\xBF\xBD");
    EXPECT_FALSE(reloaded.missing);
}

}  // namespace
}  // namespace velmorant
