// The Add from YouTube sheet's rules: its title, explanation and Add button follow how it was
// opened and the link typed, and the job decides the status block and the button row, without
// widgets.
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QString>

#include "YouTubeImportJobs.h"
#include "ui/mediaviews/model/AddFromYouTubeSheetRules.h"

namespace velmorant {
namespace {

using Sheet = AddFromYouTubeSheetRules;
using test::running;

TEST(AddFromYouTubeSheetTest, ExplanationTitleAndAddFollowTheOpener) {
    // The same inputs are changed step by step, so the folder name is still set when asInput turns
    // the title and button texts over to the switcher.
    Sheet::Inputs in;
    Sheet::ViewState view = Sheet::derive(in);
    EXPECT_EQ(view.title, "Add from YouTube");
    EXPECT_EQ(view.explanation, "Downloads the video into Media, ready to cue and take.");
    EXPECT_EQ(view.addTitle, "Add");
    EXPECT_EQ(view.addHelp, "Add. Downloads the video and adds it to Media.");
    EXPECT_FALSE(view.addEnabled);
    EXPECT_EQ(view.form, Sheet::Form::ready);

    in.folderName = "Sponsors";
    EXPECT_EQ(Sheet::derive(in).explanation, "Downloads the video into Media \u203a Sponsors, ready to cue and take.");
    in.asInput = true;
    view = Sheet::derive(in);
    EXPECT_EQ(view.title, "Add YouTube Video as Input");
    EXPECT_EQ(view.addTitle, "Add Input");
    EXPECT_EQ(view.addHelp, "Add Input. Downloads the video, then adds it to the switcher.");

    // Spaces, tabs, carriage returns and line feeds all count as blank, alone or mixed, so a
    // pasted empty line does not enable Add.
    for (const char* blank : {"", "   ", "\n", " \n\t \r\n "}) {
        in.url = blank;
        EXPECT_FALSE(Sheet::derive(in).addEnabled) << blank;
    }
    in.url = "  https://youtu.be/x  ";
    EXPECT_TRUE(Sheet::derive(in).addEnabled);
    EXPECT_EQ(Sheet::trimmed(in.url), "https://youtu.be/x");

    // A built-in folder supplies an id that is in the list. An unknown id and a missing one both
    // give no name, so the caller need not tell them apart.
    const Uuid sponsors = MediaFolder::builtIn()[1].id;
    EXPECT_EQ(Sheet::folderName(MediaFolder::builtIn(), sponsors), MediaFolder::builtIn()[1].name);
    EXPECT_EQ(Sheet::folderName(MediaFolder::builtIn(), Uuid::random()), std::nullopt);
    EXPECT_EQ(Sheet::folderName(MediaFolder::builtIn(), std::nullopt), std::nullopt);
}

TEST(AddFromYouTubeSheetTest, TheJobDecidesTheStatusBlockAndTheButtonRow) {
    Sheet::Inputs in;
    // An empty phase falls back to "Starting…", and 0.125 is 12.5 percent, which is spoken rounded
    // up as 13.
    in.job = running(0.125, "");
    Sheet::ViewState view = Sheet::derive(in);
    EXPECT_EQ(view.form, Sheet::Form::running);
    EXPECT_TRUE(view.showsCancelDownload);
    EXPECT_FALSE(view.fieldEnabled);
    EXPECT_TRUE(view.showsProgress);
    EXPECT_EQ(view.progressLine, "Starting\u2026");
    EXPECT_EQ(view.progressSpoken, "13 percent");
    in.job->isAdding = true;
    EXPECT_FALSE(Sheet::derive(in).showsCancelDownload) << "the adding step cannot be cancelled";

    // 0.004 is 0.4 percent and rounds to 0, while -1 and 2 are held to the ends of the range. NaN
    // needs care because it compares false with every number, so it could slip past a plain range
    // check; it reads as 0 percent.
    const std::vector<std::pair<double, QString>> spoken{
        {0.004, "0 percent"}, {std::nan(""), "0 percent"}, {-1, "0 percent"}, {2, "100 percent"},
        {std::numeric_limits<double>::infinity(), "100 percent"}};
    for (const auto& [fraction, text] : spoken) {
        in.job->fraction = fraction;
        EXPECT_EQ(Sheet::derive(in).progressSpoken, text) << fraction;
    }

    // Finished: the outcome follows the job, not the sheet's asInput.
    in.job = running(1);
    // The finished asset id puts the sheet in its finished form; a fraction of 1 is not what the
    // later steps change.
    in.job->finishedAssetID = Uuid::random();
    // asInput was never set in this test, yet the line speaks of input 3: the job's number
    // decides, and it also wins over cuedInPreview, which is true here.
    in.job->inputNumber = 3;
    in.job->cuedInPreview = true;
    view = Sheet::derive(in);
    EXPECT_EQ(view.form, Sheet::Form::finished);
    EXPECT_TRUE(view.finished);
    EXPECT_EQ(view.progressLine, "Added as input 3. Click its tile for Preview, then Cut: it plays from the start.");
    // With the number gone, cuedInPreview chooses between the two Media lines, first true and then
    // false.
    in.job->inputNumber.reset();
    EXPECT_EQ(Sheet::derive(in).progressLine, "Added to Media, selected and in Preview. Take (T) puts it on Program.");
    in.job->cuedInPreview = false;
    EXPECT_EQ(Sheet::derive(in).progressLine,
              "Added to Media and selected. Preview keeps what you set up; cue it from Media.");

    // Failed and finished: the failure box with the finished row.
    in.job->failure = "The video could not be added to the switcher.";
    // The finished id is still set, so the failure replaces the progress display but not the
    // finished button row.
    view = Sheet::derive(in);
    EXPECT_TRUE(view.showsFailure);
    EXPECT_FALSE(view.showsProgress);
    EXPECT_EQ(view.form, Sheet::Form::finished);
    // Failed only: the ready row, the field open again.
    in.job->finishedAssetID.reset();
    // The failure text remains while the id is gone, so the form returns to ready and the link can
    // be edited for another try.
    view = Sheet::derive(in);
    EXPECT_EQ(view.form, Sheet::Form::ready);
    EXPECT_TRUE(view.fieldEnabled);
}

}  // namespace
}  // namespace velmorant
