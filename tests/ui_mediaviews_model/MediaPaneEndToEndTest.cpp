// The pane's model once over the real media library, with files the ffmpeg command line makes in
// a scratch folder (a 10 s 1080p25 H.264/AAC MP4, a silent MOV, a PNG and a WAV) and the engines
// faked: filter, search and sort, the details lines, a removal through its confirmation with an
// asset on Program refused, and a cue and take.
#include <gtest/gtest.h>

#include <QLocale>

#include "MediaLibraryFixture.h"
#include "ModelTestSupport.h"
#include "ui/mediaviews/model/MediaTake.h"
#include "ui/mediaviews/model/MediaWorkspaceState.h"
#include "ui/mediaviews/model/MediaPoolFormat.h"

namespace velmorant {
namespace {

class MediaPaneEndToEndTest : public test::MediaLibraryFixture {
protected:
    void make(const std::string& arguments, const std::filesystem::path& file) {
        test::commandOutput("ffmpeg -v error -nostdin -y " + arguments + " '" + file.string() + "' 2>&1");
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
    }
    MediaAsset named(const std::string& name) {
        for (const MediaAsset& asset : state->mediaModel.mediaDocument().assets)
            if (asset.name == name) return asset;
        ADD_FAILURE() << "no asset " << name;
        return {};
    }
};

std::vector<std::string> names(const std::vector<MediaAsset>& assets) {
    std::vector<std::string> out;
    for (const auto& a : assets) out.push_back(a.name);
    return out;
}

TEST_F(MediaPaneEndToEndTest, FindsWordsRemovesCuesAndTakesRealMedia) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto folder = scratch.path() / "media";
    std::filesystem::create_directories(folder);
    make("-f lavfi -i testsrc2=s=1920x1080:r=25:d=10 -f lavfi -i sine=f=440:d=10 -c:v libx264 -preset ultrafast "
         "-pix_fmt yuv420p -c:a aac -shortest",
         folder / "Show Opener 10.mp4");
    make("-f lavfi -i testsrc2=s=320x180:r=25:d=2 -c:v mpeg4 -an", folder / "show opener 2.mov");
    make("-f lavfi -i color=c=blue:s=64x36 -frames:v 1", folder / "Logo.png");
    make("-f lavfi -i sine=f=220:d=3", folder / "Sting.wav");

    const auto report = importFolder(folder);
    ASSERT_TRUE(report);
    ASSERT_EQ(report->added.size(), 4u) << report->summary;

    MediaWorkspaceState pane(*state, false);
    pane.installReactions();
    const MediaAsset mp4 = named("Show Opener 10"), mov = named("show opener 2"), png = named("Logo"),
                     wav = named("Sting");
    library->setFavorite(png.id, true);
    settle();

    pane.setSearch("  opener ");
    EXPECT_EQ(names(pane.poolAssets()), (std::vector<std::string>{"show opener 2", "Show Opener 10"}));
    pane.setSort(MediaPoolSort::duration);
    EXPECT_EQ(names(pane.poolAssets()), (std::vector<std::string>{"Show Opener 10", "show opener 2"}));
    pane.setSearch("");
    pane.setSource(MediaPoolSource::favorites());
    EXPECT_EQ(names(pane.poolAssets()), std::vector<std::string>{"Logo"});
    pane.setSource(MediaPoolSource::all());

    const std::string dot = " \u00B7 ";
    const std::string mp4Details = MediaPoolFormat::details(mp4);
    EXPECT_EQ(mp4Details.rfind("0:10" + dot + "1920 \u00D7 1080" + dot + "25 fps" + dot + "Audio" + dot, 0), 0u)
        << mp4Details;
    EXPECT_NE(mp4Details.find(" MB"), std::string::npos) << mp4Details;
    EXPECT_NE(MediaPoolFormat::details(mov).find("No audio"), std::string::npos) << MediaPoolFormat::details(mov);
    EXPECT_EQ(MediaPoolFormat::details(png).rfind("Still" + dot + "64 \u00D7 36" + dot, 0), 0u)
        << MediaPoolFormat::details(png);
    EXPECT_EQ(MediaPoolFormat::details(wav).rfind("0:03" + dot + "Audio" + dot, 0), 0u) << MediaPoolFormat::details(wav);
    EXPECT_EQ(MediaPoolFormat::spoken(named("Logo")), "Logo, image, favorite");

    // Cue and take the MP4.
    services->clearCalls();
    pane.takeToProgram(mp4);
    ASSERT_TRUE(state->mediaPreviewCue());
    EXPECT_EQ(state->mediaPreviewCue()->assetID, mp4.id);
    EXPECT_EQ(pane.selectedAssets(), std::set<Uuid>{mp4.id});
    const auto& calls = services->calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().rfind("cueMediaInPreview(", 0), 0u) << calls.front();
    // The deck's Take acted on the engines after the cue (by whichever road its settings choose),
    // and nothing was refused.
    EXPECT_GT(calls.size(), 1u) << testing::PrintToString(calls);
    EXPECT_TRUE(alertTitles().empty()) << testing::PrintToString(alertTitles());

    // With the MP4 on Program, removing it with the WAV asks first and removes the WAV only.
    putOnProgram(mp4);
    state->mediaPreviewCue.set(std::nullopt);
    pane.setSelectedAssets({mp4.id, wav.id});
    pane.requestRemove({mp4.id, wav.id});
    ASSERT_TRUE(pane.pendingRemoval());
    EXPECT_EQ(pane.removalTitle(), "Remove 2 items from Media?");
    pane.confirmRemoval();
    settle();
    EXPECT_EQ(state->assetsByID().count(wav.id), 0u);
    EXPECT_EQ(state->assetsByID().count(mp4.id), 1u);
    EXPECT_EQ(pane.selectedAssets(), std::set<Uuid>{mp4.id});
    EXPECT_TRUE(std::filesystem::exists(folder / "Sting.wav")) << "the file stays on disk";
}

}  // namespace
}  // namespace velmorant
