// The model's media actions over the real coordinator, library and Program player: files made
// by ffmpeg are imported onto the Holding playlist, which then plays with its files deleted and
// brought back.
#include <filesystem>

#include <gtest/gtest.h>

#include "CoordinatorFixture.h"
#include "app/AppState.h"
#include "media/MediaLibrary.h"
#include "media/MediaPlayer.h"
#include "program/ProgramBus.h"
#include "support/TestSupport.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

/// Two small movies at 29.97 and 59.94 frames a second, made once per machine and read back by
/// ffprobe.
struct HoldingFiles {
    std::filesystem::path movie2997, movie5994;
    std::string error;

    HoldingFiles() {
        const auto folder = test::sharedFixtureFolder(
            "velmorant-holding-media-v1",
            [](const std::filesystem::path& scratch, std::string& failure) {
                return make("30000/1001", scratch / "slide-2997.mp4", failure) &&
                       make("60000/1001", scratch / "slide-5994.mp4", failure);
            },
            &error);
        movie2997 = folder / "slide-2997.mp4";
        movie5994 = folder / "slide-5994.mp4";
    }
    static bool make(const std::string& rate, const std::filesystem::path& file, std::string& failure) {
        const std::string quoted = "'" + file.string() + "'";
        const std::string messages = test::commandOutput(
            "ffmpeg -v error -nostdin -y -f lavfi -i testsrc=size=320x180:rate=" + rate +
            ":duration=2 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -threads 1 " + quoted + " 2>&1");
        const std::string duration = test::commandOutput(
            "ffprobe -v error -show_entries format=duration -of default=noprint_wrappers=1:nokey=1 " + quoted);
        if (std::strtod(duration.c_str(), nullptr) >= 1.9) return true;
        failure = file.filename().string() + " came out unreadable (ffprobe: \"" + duration + "\"): " + messages;
        return false;
    }
    static const HoldingFiles& shared() {
        static const HoldingFiles files;
        return files;
    }
};

class HoldingMediaEndToEndTest : public test::CoordinatorFixture {
protected:
    void SetUp() override {
        ASSERT_EQ(HoldingFiles::shared().error, "");
        build();
        state->services.forceSet(coordinator);
        executor.drain();
        state->alertsModel.alerts.set({});
    }
    void TearDown() override { state->services.forceSet(nullptr); }
};

TEST_F(HoldingMediaEndToEndTest, ImportedHoldingFilesPlayWhileOneIsThereAndAreReportedOnceWhenNoneIs) {
    const HoldingFiles& files = HoldingFiles::shared();
    const auto first = folder.path() / "show" / "first.mp4", second = folder.path() / "show" / "second.mp4";
    std::filesystem::create_directories(first.parent_path());
    std::filesystem::copy_file(files.movie2997, first);
    std::filesystem::copy_file(files.movie5994, second);

    MediaLibrary& library = *coordinator->mediaLibrary();
    const Uuid holding = library.playlist(PlaylistKind::holding)->id;
    std::optional<MediaImportReport> report;
    state->importMedia({first, second}, std::nullopt, holding, true, [&](MediaImportReport r) { report = r; });
    ASSERT_TRUE(drainUntil([&] { return report.has_value(); }, 60));
    ASSERT_EQ(report->added.size(), 2u);
    EXPECT_EQ(state->alertsModel.alerts().back().title, "Added to Media");
    const std::vector<PlaylistItem> items = library.playlist(holding)->items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].assetID, report->added[0]);
    state->alertsModel.alerts.set({});

    // Every file deleted (a moved file would be found again by its identity): the alert once,
    // and Program stays as it was.
    std::filesystem::remove(first);
    std::filesystem::remove(second);
    const ProgramSource before = coordinator->programBus()->current();
    state->playHoldingMedia();
    state->playHoldingMedia();
    executor.drain();
    ASSERT_EQ(state->alertsModel.alerts().size(), 1u);
    EXPECT_EQ(state->alertsModel.alerts()[0].title, "Holding slide unavailable: first is missing.");
    EXPECT_EQ(coordinator->programBus()->current(), before);
    EXPECT_FALSE(coordinator->mediaPlayer()->status().assetID);

    // The second file is back (a drive plugged in again): it plays, with no further alert.
    std::filesystem::copy_file(files.movie5994, second);
    state->playHoldingMedia();
    ASSERT_TRUE(drainUntil([&] { return coordinator->mediaPlayer()->status().assetID == report->added[1]; }));
    EXPECT_EQ(coordinator->mediaPlayer()->status().itemIndex, 1);
    EXPECT_EQ(coordinator->programBus()->current(), ProgramSource::media);
    EXPECT_EQ(state->alertsModel.alerts().size(), 1u);
}

}  // namespace
}  // namespace velmorant
