// The rows of the Media pane's import summary, without widgets.
#include <gtest/gtest.h>

#include "base/Uuid.h"
#include "ui/mediaviews/model/MediaImportSummaryRules.h"

namespace velmorant {
namespace {

// Each case fills the three inputs, which are file progress, last report and YouTube job, and
// checks which rows the derived state shows. File progress gets a row from two files on, and that
// row hides an earlier report. A single file shows no progress row, so the earlier report stays
// visible.
TEST(MediaImportSummaryRows, FollowTheSituations) {
    using View = MediaImportSummaryRules;
    const MediaImportReport report{{Uuid::random()}, {}, "Added 1 item.", {}};
    YouTubeImportJob downloading;
    downloading.fraction = 0.4;
    // Copied from the running download, so the fraction of 0.4 is still set while the file is
    // being added; isAdding is what tells the two states apart.
    YouTubeImportJob adding = downloading;
    adding.isAdding = true;
    adding.phase = "Adding to Media\u2026";
    YouTubeImportJob failed;
    failed.failure = "The video is private.";
    YouTubeImportJob finished;
    // A job that has its asset gets no row of its own.
    finished.finishedAssetID = Uuid::random();

    struct Case {
        const char* situation;
        View::Inputs in;
        bool progress, youTube, report;
    };
    const Case cases[] = {
        {"nothing", {}, false, false, false},
        {"two files running", {MediaImportProgress{0, 2}, report, {}}, true, false, false},
        {"one file running, earlier report", {MediaImportProgress{0, 1}, report, {}}, false, false, true},
        {"finished", {{}, report, {}}, false, false, true},
        {"download running", {{}, {}, downloading}, false, true, false},
        {"adding its file", {{}, {}, adding}, false, true, false},
        {"failed", {{}, {}, failed}, false, true, false},
        {"finished job", {{}, {}, finished}, false, false, false},
    };
    for (const Case& c : cases) {
        const View::ViewState view = View::derive(c.in);
        EXPECT_EQ(view.showsProgress, c.progress) << c.situation;
        EXPECT_EQ(view.showsYouTube, c.youTube) << c.situation;
        EXPECT_EQ(view.showsReport, c.report) << c.situation;
        // The view must be empty exactly when no row shows, otherwise the summary would take up
        // room with nothing in it or hide a row.
        EXPECT_EQ(view.empty(), !c.progress && !c.youTube && !c.report) << c.situation;
    }

    // The text counts the file being worked on, one more than those done: 0 of 5 done reads as 1
    // of 5. At the end it is capped at the total, so 5 done does not read as 6 of 5. The bar's
    // value stays at 0 until a file is done.
    EXPECT_EQ(View::derive({MediaImportProgress{0, 5}, {}, {}}).progressText, "Adding 1 of 5\u2026");
    EXPECT_EQ(View::derive({MediaImportProgress{0, 5}, {}, {}}).progress, 0);
    EXPECT_EQ(View::derive({MediaImportProgress{5, 5}, {}, {}}).progressText, "Adding 5 of 5\u2026");

    const auto running = View::derive({{}, {}, downloading});
    // This job has no phase text yet, so Starting takes its place.
    EXPECT_EQ(running.youTubeText, "YouTube: Starting\u2026");
    EXPECT_EQ(running.youTubeTrailing, View::YouTubeTrailing::cancel);
    EXPECT_TRUE(running.youTubeBar);
    const auto addingView = View::derive({{}, {}, adding});
    EXPECT_EQ(addingView.youTubeText, "YouTube: Adding to Media\u2026");
    // Once the file is being added, the row offers no cancel any more.
    EXPECT_EQ(addingView.youTubeTrailing, View::YouTubeTrailing::none);
    const auto failedView = View::derive({{}, {}, failed});
    EXPECT_EQ(failedView.youTubeText, "The video is private.") << "the failure replaces the whole text";
    EXPECT_EQ(failedView.youTubeTrailing, View::YouTubeTrailing::dismiss);
    EXPECT_TRUE(failedView.youTubeFailed);
    // A failed job has a dismiss button and no bar.
    EXPECT_FALSE(failedView.youTubeBar);
}

// The mark depends on the two lists alone, as the summary text is empty in all three cases.
// Nothing added outranks the skips, then any skip beside an added asset gives the middle mark.
TEST(MediaImportSummaryRows, ReportMarks) {
    using View = MediaImportSummaryRules;
    const MediaImportSkip skip{"a.txt", MediaImportSkip::Reason::unsupportedFormat};
    // Progress and job stay empty, so the report is the only thing derive has to show.
    const auto mark = [](MediaImportReport report) { return View::derive({{}, report, {}}).reportMark; };
    EXPECT_EQ(mark({{}, {skip}, "", {}}), View::ReportMark::nothingAdded);
    EXPECT_EQ(mark({{Uuid::random()}, {skip}, "", {}}), View::ReportMark::someSkipped);
    EXPECT_EQ(mark({{Uuid::random()}, {}, "", {}}), View::ReportMark::allAdded);
    EXPECT_STREQ(View::symbol(View::ReportMark::nothingAdded), "exclamationmark.triangle.fill");
    EXPECT_STREQ(View::symbol(View::ReportMark::someSkipped), "exclamationmark.circle.fill");
    EXPECT_STREQ(View::symbol(View::ReportMark::allAdded), "checkmark.circle.fill");
}

}  // namespace
}  // namespace velmorant
