// The state of running media imports: one progress while any runs, the last finisher's report,
// and reports that arrive too late or too often.
#include <gtest/gtest.h>

#include "app/MediaImportState.h"

namespace velmorant {
namespace {

MediaImportReport report(const std::string& summary) {
    MediaImportReport made;
    made.added = {Uuid::random()};
    made.summary = summary;
    return made;
}

TEST(MediaImportStateTest, ConcurrentImportsShowOneProgressUntilTheLastEnds) {
    MediaImportState imports;
    std::vector<std::optional<MediaImportProgress>> heard;
    Connection listening = imports.mediaImport.connect([&](const auto& progress) { heard.push_back(progress); });

    imports.importStarted();
    imports.importStarted();  // already {0, 0}: not announced again
    EXPECT_EQ(imports.activeMediaImports(), 2);
    imports.importProgressed(1, 4);
    imports.importProgressed(1, 4);  // equal: not announced
    imports.importProgressed(0, 1);  // the other import: its figures show
    imports.importFinished(report("first"));
    EXPECT_EQ(imports.mediaImport(), (MediaImportProgress{0, 1}));
    EXPECT_EQ(imports.lastMediaImportReport()->summary, "first");

    imports.importFinished(report("second"));
    EXPECT_EQ(imports.activeMediaImports(), 0);
    EXPECT_EQ(imports.mediaImport(), std::nullopt);
    EXPECT_EQ(imports.lastMediaImportReport()->summary, "second");
    EXPECT_EQ(heard, (std::vector<std::optional<MediaImportProgress>>{
                         MediaImportProgress{0, 0}, MediaImportProgress{1, 4}, MediaImportProgress{0, 1}, std::nullopt}));
}

TEST(MediaImportStateTest, LateReportsDoNotReviveTheProgressNorTakeTheCountBelowZero) {
    MediaImportState imports;
    imports.importProgressed(3, 9);
    EXPECT_EQ(imports.mediaImport(), std::nullopt);

    imports.importStarted();
    imports.importFinished(report("done"));
    imports.importProgressed(9, 9);
    EXPECT_EQ(imports.mediaImport(), std::nullopt);

    // A finish with none running stays at 0, clears the progress and still keeps its report.
    imports.importFinished(report("stray"));
    EXPECT_EQ(imports.activeMediaImports(), 0);
    EXPECT_EQ(imports.mediaImport(), std::nullopt);
    EXPECT_EQ(imports.lastMediaImportReport()->summary, "stray");
    imports.importStarted();
    EXPECT_EQ(imports.activeMediaImports(), 1);
    EXPECT_EQ(imports.mediaImport(), (MediaImportProgress{0, 0}));

    // The operator dismisses the summary.
    imports.lastMediaImportReport.set(std::nullopt);
    EXPECT_EQ(imports.lastMediaImportReport(), std::nullopt);
}

}  // namespace
}  // namespace velmorant
