// The media, holding and pool steps of a whole run over a real media library with the engines
// faked: their waits in run order, what they leave in the library and what they ask of Program
// and Preview.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>

#include "SnapshotFakeHost.h"
#include "SnapshotMediaFixture.h"
#include "snapshot/model/SnapshotScenarioSteps.h"
#include "snapshot/model/TestMovie.h"

namespace velmorant::test {
namespace {

// Joins a runner, the scenario steps and a fake host over the fixture's state. A wait the runner
// asks for is only noted in `waits`, and its continuation is parked in `pendingWaits`, so the run
// goes on when a parked continuation is called and not by the clock.
class SnapshotMediaSteps : public SnapshotMediaFixture {
protected:
    /// A run over `arguments` with every step plugged in; the movie writer fails at once unless
    /// a test puts another.
    void make(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "velmorant");
        // Appended rather than left to each test, because a run without an output path does not
        // start.
        arguments.insert(arguments.end(), {"--snapshot", (scratch.path() / "a.png").string()});
        // Without a coordinator the runner skips the media, holding and pool steps altogether.
        host.coordinator = true;
        runner = std::make_unique<SnapshotRunner>(host, SnapshotArgs(arguments));
        runner->setWaitPolicy([this](double seconds, std::function<void()> then) {
            waits.push_back(seconds);
            pendingWaits.push_back(std::move(then));
        });
        auto stepsPacing = pacing;
        // Only the pauses of the copied pacing are redirected to the runner, so that those a step
        // makes itself land in `waits` beside the runner's own. The bounded waits stay as the
        // fixture set them and still show up in `deadlines`.
        stepsPacing.wait = [this](double seconds, std::function<void()> then) { runner->pause(seconds, std::move(then)); };
        steps = std::make_unique<SnapshotScenarioSteps>(*state, SnapshotArgs(arguments), stepsPacing);
        steps->movieWriter = [](const std::filesystem::path&) { return false; };
        steps->install(*runner);
    }
    bool run() {
        runner->start();
        return runUntil([&] { return runner->finished(); });
    }
    // Looks an asset up by bare file name, whatever its folder. The result is a copy of the first
    // match, so later changes to the document do not reach it.
    std::optional<MediaAsset> asset(const std::string& file) {
        for (const auto& a : state->mediaModel.mediaDocument().assets)
            if (a.url.filename() == file) return a;
        return std::nullopt;
    }

    // Members are destroyed in reverse order: the steps and the runner go before the host the
    // runner was built on.
    FakeHost host;
    std::unique_ptr<SnapshotRunner> runner;
    std::unique_ptr<SnapshotScenarioSteps> steps;
};

TEST_F(SnapshotMediaSteps, MediaPoolAloneImportsPausesThenFillsThePool) {
    make({"--media-pool"});
    ASSERT_TRUE(run());
    // The run itself accounts for 3, 0.3 and the closing 0.5 and 1. The four between them, 0.5,
    // 0.3, 1 and 1.5, are the pauses the pool fill makes.
    EXPECT_EQ(waits, (std::vector<double>{3, 0.3, 0.5, 0.3, 1, 1.5, 0.5, 1}));
    const auto sponsor = asset("Sponsor Acme.png");
    ASSERT_TRUE(sponsor);
    // The pool import leaves its assets outside any folder, so a folder here shows that the fill
    // step filed the picture afterwards.
    EXPECT_EQ(sponsor->folderID, MediaFolder::sponsors().id);
    EXPECT_EQ(services->count("playPlaylist"), 0u);
    EXPECT_EQ(services->count("cueMediaInPreview"), 0u);
}

TEST_F(SnapshotMediaSteps, MediaLeavesOneEntryInEachShowPlaylistAndPlaysPreShow) {
    make({"--media"});
    // Whatever the pre-show playlist held before, it ends with the still alone.
    for (const char* name : {"a", "b", "c"}) add(name);
    auto preShow = state->preShowPlaylist();
    ASSERT_TRUE(preShow);
    for (const auto& a : state->mediaModel.mediaDocument().assets) preShow->items.push_back(PlaylistItem{Uuid::random(), a.id});
    state->updatePlaylist(*preShow);
    settle();
    // Checked before the run, since otherwise a single entry at the end would not prove that older
    // ones were replaced.
    ASSERT_EQ(state->preShowPlaylist()->items.size(), 3u);

    ASSERT_TRUE(run());
    EXPECT_EQ(waits, (std::vector<double>{3, 0.3, 1, 0.5, 1}));
    const auto still = asset("Welcome.png");
    ASSERT_TRUE(still);
    const auto pre = state->preShowPlaylist(), post = state->postShowPlaylist();
    ASSERT_TRUE(pre && post);
    ASSERT_EQ(pre->items.size(), 1u);
    EXPECT_EQ(pre->items[0].assetID, still->id);
    // The same still serves both playlists. How long it shows belongs to the playlist entry, 30
    // before the show and 10 after it, and not to the asset.
    EXPECT_EQ(pre->items[0].durationOverride, 30);
    ASSERT_EQ(post->items.size(), 1u);
    EXPECT_EQ(post->items[0].assetID, still->id);
    EXPECT_EQ(post->items[0].durationOverride, 10);
    // Two playlists were filled but only one was started.
    EXPECT_EQ(services->count("playPlaylist"), 1u);
}

TEST_F(SnapshotMediaSteps, PreviewOfTheStillCuesItWithoutMovingAndStillWaits) {
    make({"--preview-media", "still"});
    ASSERT_TRUE(run());
    // One 0.5 more than a `--media` run has: the seek step keeps its wait although the seek count
    // below is zero.
    EXPECT_EQ(waits, (std::vector<double>{3, 0.3, 1, 0.5, 0.5, 1}));
    EXPECT_EQ(services->count("cueMediaInPreview"), 1u);
    EXPECT_EQ(services->count("previewMediaSeek"), 0u);
    ASSERT_TRUE(state->mediaPreviewCue());
    EXPECT_EQ(state->mediaPreviewCue()->assetID, asset("Welcome.png")->id);
}

TEST_F(SnapshotMediaSteps, PreviewOfTheMovieMovesItToTwoSeconds) {
    if (!DebugSnapshot::TestMovie::encoderAvailable()) GTEST_SKIP() << "this FFmpeg has no libx264";
    make({"--preview-media"});
    // An empty writer leaves the movie to the built-in encoder, which is why the test is skipped
    // where libx264 is absent.
    steps->movieWriter = {};
    ASSERT_TRUE(run());
    const auto movie = asset("Opening Titles.mov");
    ASSERT_TRUE(movie);
    ASSERT_TRUE(state->mediaPreviewCue());
    EXPECT_EQ(state->mediaPreviewCue()->assetID, movie->id);
    const auto& calls = services->calls();
    // The recorded call includes its argument, so the position is checked along with the call.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "previewMediaSeek(2)"), calls.end())
        << "movie lasts " << movie->duration;
}

TEST_F(SnapshotMediaSteps, HoldingWithTheDelayOffSetsTheSlideButDoesNotPlayIt) {
    make({"--holding"});
    ASSERT_TRUE(run());
    EXPECT_EQ(waits, (std::vector<double>{3, 0.3, 0.5, 1, 0.5, 1}));
    const auto holding = state->holdingPlaylist();
    ASSERT_TRUE(holding);
    ASSERT_FALSE(holding->items.empty());
    EXPECT_EQ(holding->items.front().assetID, asset("Welcome.png")->id);
    EXPECT_EQ(services->count("playPlaylist"), 0u);
}

TEST_F(SnapshotMediaSteps, HoldingPlaysWhileTheDelayBuildsUnlessProgramShowsMedia) {
    for (const bool programOnMedia : {false, true}) {
        SCOPED_TRACE(programOnMedia);
        // The services outlive each round, while `make` builds a new runner and new steps. Without
        // clearing, the play call of the first round would be counted in the second.
        services->clearCalls();
        make({"--holding"});
        state->settings().programDelayEnabled.set(true);
        // The delay is switched on but still holds for lack of frames, the state in which the
        // holding slide has a use on Program.
        ProgramDelayStatus building;
        building.state = ProgramDelayState::hold(HoldReason::waitingForFrames);
        state->programDelay.set(building);
        if (programOnMedia) putOnProgram(add("Already On Air"));
        ASSERT_TRUE(run());
        EXPECT_EQ(services->count("playPlaylist"), programOnMedia ? 0u : 1u);
    }
}

TEST_F(SnapshotMediaSteps, AMovieWriterThatNeverEndsIsLeftBehindAfterTheBound) {
    make({"--holding"});
    std::promise<void> release;
    // A `std::function` needs a copyable callable and a plain future can only be moved, hence the
    // shared one.
    auto released = release.get_future().share();
    // Written on the writer's thread and read on the test's, so it has to be atomic.
    std::atomic<bool> returned = false;
    steps->movieWriter = [released, &returned](const std::filesystem::path&) {
        released.wait();
        returned = true;
        return false;
    };
    runner->start();
    // The writer is blocked, so once a deadline is registered nothing but firing it can end the
    // wait for the movie.
    ASSERT_TRUE(runUntil([&] { return !deadlines.empty(); }));
    fireDeadlines();
    ASSERT_TRUE(runUntil([&] { return runner->finished(); }));
    settle();
    // Released only after the run has finished, which makes the writer's end a late one. It must
    // happen before the test returns, because the writer holds a reference to the local
    // `returned`.
    release.set_value();
    // The released writer's thread hands its late end to the main thread. Wait for it, so that
    // thread is done with the executor before the test ends; its end then finds the wait over.
    ASSERT_TRUE(waitFor([&] { return returned && mainExecutor().pending() > 0; }, 10'000));
    settle();
    EXPECT_TRUE(std::any_of(traces.begin(), traces.end(),
                            [](const std::string& line) { return line.find("test movie") != std::string::npos; }));
    // The still was imported and made the holding slide all the same.
    EXPECT_EQ(waits, (std::vector<double>{3, 0.3, 0.5, 1, 0.5, 1}));
    EXPECT_FALSE(asset("Opening Titles.mov"));
}

}  // namespace
}  // namespace velmorant::test
