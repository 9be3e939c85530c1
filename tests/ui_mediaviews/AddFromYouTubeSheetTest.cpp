// The Add from YouTube sheet: what it shows of a job it is reopened on, its keys per button row,
// the trimmed link it hands on, the folder named live, "Use as Input…" on the next turn, and once
// over the real model and library an import that ends in Media.
#include <gtest/gtest.h>
#include <QAccessible>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "MediaLibraryFixture.h"
#include "ViewTestSupport.h"
#include "YouTubeImportJobs.h"
#include "ui/mediaviews/AddFromYouTubeSheet.h"

namespace velmorant {
namespace {

using Sheet = AddFromYouTubeSheet;
using test::running;

// The window is the parent of the sheets. The tests make their sheets on the stack, so a sheet is
// destroyed, and leaves its parent's list of children, before the window goes.
class AddFromYouTubeSheetWidget : public test::MediaLibraryFixture {
protected:
    QWidget window;
};

TEST_F(AddFromYouTubeSheetWidget, ABlankLinkStartsNothingAndATrimmedOneStarts) {
    // The one state object fills four of the parameters and its media model another. The rest are
    // the folder, whether the video becomes an input, the link to start with, and the parent.
    Sheet sheet(*state, *state, state->mediaModel, *state, *state, std::nullopt, false, "", &window);
    sheet.field()->setText(" \n  \n");
    EXPECT_FALSE(sheet.addButton()->isEnabled());
    // Return reaches the sheet without going through the disabled button, so the blank link has to
    // be refused on this path too.
    QTest::keyClick(sheet.field(), Qt::Key_Return);
    EXPECT_EQ(state->youTubeImport(), std::nullopt);

    sheet.field()->setText("  not a link  ");
    EXPECT_TRUE(sheet.addButton()->isEnabled());
    QTest::keyClick(sheet.field(), Qt::Key_Return);
    ASSERT_TRUE(state->youTubeImport().has_value()) << "the model answers a start at once";
    // Trimming happens on the way to the model: the job gets the bare text, while the field is
    // left as it was.
    EXPECT_EQ(state->youTubeImport()->url, "not a link");
    EXPECT_EQ(sheet.address(), "  not a link  ") << "the field keeps what was typed";
    // A refusal is a failed job: its box shows with the caution symbol and the ready row.
    EXPECT_TRUE(sheet.failureBox()->isVisibleTo(&sheet));
    // This sheet is not presented, so isVisible() would be false for its widgets. isVisibleTo()
    // tells whether a widget would show once the sheet does. A failure that is not a live stream
    // doesn't offer the input button.
    EXPECT_FALSE(sheet.useAsInputButton()->isVisibleTo(&sheet));
    EXPECT_TRUE(sheet.addButton()->isVisibleTo(&sheet));
    // In the failed state Escape does more than close: it also removes the job, so a sheet opened
    // later starts empty.
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_EQ(state->youTubeImport(), std::nullopt) << "Cancel clears the failed job";
}

TEST_F(AddFromYouTubeSheetWidget, TheTitleIsAHeadingAndTheSymbolsAreLeftOut) {
    // A finished job is in place before the sheets are built, so that the progress symbol is shown
    // alongside the header symbol.
    YouTubeImportJob finished = running(1, "Added to Media");
    finished.finishedAssetID = Uuid::random();
    state->youTubeImport.set(finished);
    for (const bool asInput : {false, true}) {
        Sheet sheet(*state, *state, state->mediaModel, *state, *state, std::nullopt, asInput, "", &window);
        // Presented for real, because the symbols are checked with isVisible() below.
        sheet.present();
        QAccessibleInterface* title = QAccessible::queryAccessibleInterface(sheet.titleLabel());
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->role(), QAccessible::Heading);
        EXPECT_EQ(title->text(QAccessible::Name), asInput ? "Add YouTube Video as Input" : "Add from YouTube");
        for (QLabel* symbol : {sheet.headerSymbol(), sheet.progressSymbol()}) {
            ASSERT_TRUE(symbol->isVisible());
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(symbol);
            ASSERT_NE(face, nullptr);
            // The symbols are on screen but report themselves as invisible to assistive tools, so
            // a screen reader can pass over pure decoration.
            EXPECT_TRUE(face->state().invisible);
        }
    }
}

TEST_F(AddFromYouTubeSheetWidget, ForSnapshotsTheLinkIsStaticText) {
    Sheet sheet(*state, *state, state->mediaModel, *state, *state, std::nullopt, false, "", &window);
    EXPECT_FALSE(sheet.snapshotField()->isVisibleTo(&sheet));
    // Swaps the edit field for a label. With no link typed the label shows an example address, so
    // a snapshot doesn't have an empty line.
    sheet.setSnapshotActive(true);
    EXPECT_FALSE(sheet.field()->isVisibleTo(&sheet));
    EXPECT_EQ(sheet.snapshotField()->text(), "https://www.youtube.com/watch?v=\u2026");
    // Two changes in a row show that the label follows the field after the switch and doesn't copy
    // it just once.
    sheet.field()->setText("https://youtu.be/ab");
    sheet.field()->setText("https://youtu.be/abc");
    EXPECT_EQ(sheet.snapshotField()->text(), "https://youtu.be/abc");
}

TEST_F(AddFromYouTubeSheetWidget, TheFolderIsNamedLiveAndDroppedWhenItGoes) {
    const MediaFolder folder{Uuid::random(), "Interviews"};
    library->mutate([&](MediaLibrary::Document& document) { document.folders.push_back(folder); });
    settle();
    // The sheet gets the folder's id and not its name, so it has to look the name up and can
    // follow a rename.
    Sheet sheet(*state, *state, state->mediaModel, *state, *state, folder.id, false, "", &window);
    EXPECT_EQ(sheet.explanation()->text(), "Downloads the video into Media \u203a Interviews, ready to cue and take.");
    library->mutate([&](MediaLibrary::Document& document) { document.folders.back().name = "Guests"; });
    settle();
    EXPECT_EQ(sheet.explanation()->text(), "Downloads the video into Media \u203a Guests, ready to cue and take.");
    // Removing the folder leaves the sheet with an id that matches nothing; the text falls back to
    // plain Media.
    library->mutate([&](MediaLibrary::Document& document) { document.folders.pop_back(); });
    settle();
    EXPECT_EQ(sheet.explanation()->text(), "Downloads the video into Media, ready to cue and take.");
}

TEST_F(AddFromYouTubeSheetWidget, ReopenedDuringADownloadItShowsTheJob) {
    // The job is set before the sheet exists, as when the sheet is closed during a download and
    // opened again.
    state->youTubeImport.set(running(0.46, "Downloading video"));
    Sheet sheet(*state, *state, state->mediaModel, *state, *state, std::nullopt, false, "", &window);
    // The sheet was built with an empty link, so this address can only come from the job.
    EXPECT_EQ(sheet.address(), "https://www.youtube.com/watch?v=job");
    EXPECT_FALSE(sheet.field()->isEnabled());
    EXPECT_FALSE(sheet.wantsFieldFocus());
    EXPECT_TRUE(sheet.progressBlock()->isVisibleTo(&sheet));
    EXPECT_EQ(sheet.progressBar()->accessibleName(), "Download progress");
    // The fraction 0.46 is spoken as a whole percentage, apart from the bar's name.
    EXPECT_EQ(sheet.progressBar()->accessibleDescription(), "46 percent");
    EXPECT_EQ(sheet.progressLine()->text(), "Downloading video");
    EXPECT_TRUE(sheet.cancelDownloadButton()->isVisibleTo(&sheet));
    EXPECT_TRUE(sheet.closeButton()->isVisibleTo(&sheet));
    EXPECT_TRUE(sheet.closingNote()->isVisibleTo(&sheet));
    EXPECT_FALSE(sheet.addButton()->isVisibleTo(&sheet));

    // Once the video is being added, the download can no longer be cancelled. The change is made
    // in the model, and the open sheet has to pick it up by itself.
    YouTubeImportJob adding = *state->youTubeImport();
    adding.isAdding = true;
    state->youTubeImport.set(adding);
    EXPECT_FALSE(sheet.cancelDownloadButton()->isVisibleTo(&sheet));

    // Return does nothing while running; Escape closes and the job goes on.
    sheet.present();
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_TRUE(sheet.isVisible());
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet.isVisible());
    // The job belongs to the model and not to the sheet, so closing the sheet doesn't end it.
    EXPECT_TRUE(state->youTubeImport().has_value());
}

TEST_F(AddFromYouTubeSheetWidget, FinishedRowAnswersReturnNotEscape) {
    YouTubeImportJob finished = running(1);
    // The asset id is what marks the job as finished; the input number selects the text that tells
    // where the video went.
    finished.finishedAssetID = Uuid::random();
    finished.inputNumber = 3;
    state->youTubeImport.set(finished);
    Sheet sheet(*state, *state, state->mediaModel, *state, *state, std::nullopt, true, "", &window);
    EXPECT_EQ(sheet.progressLine()->text(),
              "Added as input 3. Click its tile for Preview, then Cut: it plays from the start.");
    EXPECT_TRUE(sheet.addAnotherButton()->isVisibleTo(&sheet));
    EXPECT_TRUE(sheet.doneButton()->isVisibleTo(&sheet));
    sheet.present();
    // Escape leaves this row open. The two ways out tried below, Add Another and Done, both clear
    // the job.
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_TRUE(sheet.isVisible());
    // Starting over clears the job, empties the field and asks for the focus again, all in the
    // sheet that is already open.
    sheet.addAnotherButton()->click();
    EXPECT_EQ(state->youTubeImport(), std::nullopt);
    EXPECT_EQ(sheet.address(), "");
    EXPECT_TRUE(sheet.wantsFieldFocus());
    EXPECT_TRUE(sheet.isVisible());

    // Putting the finished job back returns the same sheet to its finished row, so Return can be
    // tried without building another sheet.
    state->youTubeImport.set(finished);
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(state->youTubeImport(), std::nullopt) << "Done clears the job";
}

TEST_F(AddFromYouTubeSheetWidget, UseAsInputOpensTheNetworkStreamWithTheJobsLinkOnTheNextTurn) {
    YouTubeImportJob live = running();
    // The button needs both: a failure, which brings up the failed row, and the live stream mark.
    live.failure = "This is a live stream.";
    live.isLiveStream = true;
    live.url = "https://www.youtube.com/watch?v=live";
    state->youTubeImport.set(live);
    // The typed link differs from the job's link on purpose, so the last check shows which of the
    // two is handed on.
    Sheet sheet(*state, *state, state->mediaModel, *state, *state, std::nullopt, false, "https://www.youtube.com/watch?v=typed", &window);
    ASSERT_TRUE(sheet.useAsInputButton()->isVisibleTo(&sheet));
    sheet.present();
    sheet.useAsInputButton()->click();
    // The job is cleared and the sheet closed during the click, while the device sheet opens
    // later. The link therefore has to be kept before the job is dropped, or there would be
    // nothing left to fill in.
    EXPECT_EQ(state->youTubeImport(), std::nullopt);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_FALSE(state->isDeviceSheetPresented()) << "not before the sheet has gone";
    // One pass of the event loop runs the postponed opening. Opening it within the click would put
    // a second sheet up while the first is still closing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(state->isDeviceSheetPresented());
    EXPECT_EQ(state->deviceSheetNetworkPrefill(), "https://www.youtube.com/watch?v=live");
}

}  // namespace
}  // namespace velmorant

#include "youtube/FakeYouTube.h"
#include "youtube/MediaFixtures.h"
#include "youtube/YouTubeImporter.h"

namespace velmorant {
namespace {

TEST_F(AddFromYouTubeSheetWidget, ALinkAddedOverTheRealModelEndsInMedia) {
    test::FakeYouTube fake;
    // Picture and sound are separate files, of 1.0 and 1.1 seconds, and the import has to make one
    // asset of them. ASSERT stops the test at once if a file can't be made.
    ASSERT_TRUE(test::makeVideo(scratch.path() / "v.mp4", {"30000/1001", 1.0}));
    ASSERT_TRUE(test::makeAudio(scratch.path() / "a.m4a", 1.1));
    fake.set("video.src", (scratch.path() / "v.mp4").string());
    fake.set("audio.src", (scratch.path() / "a.m4a").string());
    fake.set("info.json", R"({"id":"abc123","title":"Mountain Walk","live_status":"not_live"})");
    // Downloads go to the scratch folder, so the test leaves nothing in the user's own folders.
    state->settings().mediaDownloadsURL.set(scratch.path() / "Downloads");
    YouTubeImporter::Options options;
    options.temporaryFolder = scratch.path() / "tmp";
    std::filesystem::create_directories(options.temporaryFolder);
    state->youTubeEnvironment.tool = makeYouTubeSupportTool(fake.tool);
    // The lambda holds copies of the tool and the options, taken at this point. The temporary
    // folder must be set before it, and a later change to options would not reach the importer.
    state->youTubeEnvironment.makeImporter = [tool = fake.tool, options] { return makeYouTubeVideoSource(tool, options); };

    Sheet sheet(*state, *state, state->mediaModel, *state, *state, std::nullopt, false, "", &window);
    // A link without a scheme has to be accepted as well.
    sheet.field()->setText("youtube.com/watch?v=abc123");
    sheet.addButton()->click();
    ASSERT_TRUE(state->youTubeImport().has_value());
    EXPECT_TRUE(sheet.progressBlock()->isVisibleTo(&sheet));
    EXPECT_FALSE(sheet.field()->isEnabled());
    // Waiting alone would not be enough. Each round lets the library finish its pending work and
    // then runs what was queued for the main executor, which this thread has to drain itself.
    // Without that the job could stay in its running state until the time limit.
    ASSERT_TRUE(test::waitFor(
        [&] {
            library->waitForPendingWork();
            test::mainExecutor().drain();
            return !state->youTubeImport()->isRunning();
        },
        60000));
    // Checked apart from the wait, because a failed job also stops running and would end the loop
    // just the same.
    EXPECT_EQ(state->youTubeImport()->failure, std::nullopt);
    EXPECT_TRUE(sheet.progressLine()->text().startsWith("Added to Media")) << sheet.progressLine()->text().toStdString();
    EXPECT_TRUE(sheet.doneButton()->isVisibleTo(&sheet));
    // One asset, so picture and sound were joined and not stored side by side.
    EXPECT_EQ(library->document().assets.size(), 1u);
    // The finished job stays until Done is clicked; the asset it made remains in the library.
    sheet.doneButton()->click();
    EXPECT_EQ(state->youTubeImport(), std::nullopt);
}

}  // namespace
}  // namespace velmorant
