#pragma once
// The scenario steps of the scripted run over the real model: each is what an operator would do
// through `AppState` (and the engine services where the model offers no operation), called by
// the runner in its order. Steps that find nothing to act on end without their wait. The values
// one step leaves for a later one (the test media pair, the cued asset, the edit base frame)
// live here for the length of the run.
#include <functional>
#include <optional>
#include <string>

#include "base/Json.h"
#include "media/MediaAsset.h"
#include "replay/ReplayEngineStatus.h"
#include "snapshot/model/SnapshotArgs.h"
#include "snapshot/model/SnapshotMediaPacing.h"
#include "snapshot/model/TestMedia.h"

namespace velmorant {

class AppState;
class SnapshotRunner;

class SnapshotScenarioSteps {
public:
    /// The stream key a simulated stream is given.
    static constexpr const char* placeholderStreamKey = "placebo-fill-word-8326";
    static constexpr int longRounds = 20;

    SnapshotScenarioSteps(AppState& state, SnapshotArgs args, DebugSnapshot::SnapshotMediaPacing pacing);

    /// The time of day of the long run's lines; the system clock by default.
    std::function<Date()> now;
    /// The replay engine's status, copied under its lock; none while there is no replay engine
    /// behind an engine coordinator.
    std::function<std::optional<ReplayEngineStatus>()> replayStatus;
    /// How the test movie is written; the standard writer when empty.
    DebugSnapshot::TestMovieWriter movieWriter;

    // Opening steps.
    void programDelay();
    /// The recording drive reads as full: its minimum free space is set above any drive's size.
    void fillDrive();
    void start();
    void enterReplay();
    void selectAngle();
    void enterDelayedLive();
    void goToProgram();

    // Test media, holding and the media pool. The awaited ones call `done` once, at the latest
    // after the pacing's bound.
    void importMedia(std::function<void()> done);
    /// False when there was nothing to do (no pre-show playlist or no asset).
    bool mediaPlaylists();
    /// False when no asset could be cued; the seek step is then skipped too.
    bool cuePreview();
    bool seekPreview();
    void holdingImport(std::function<void()> done);
    bool testPictureFound();
    void makeHolding();
    void playHolding();
    void fillMediaPool(std::function<void()> done);
    /// Adds the test picture and a file that is not media through Add Media's import, so its
    /// summary tells of a skip; `done` once the import reported, at the latest after the bound.
    void importWithSkip(std::function<void()> done);
    void applyMediaPoolFlags();

    // Late steps.
    void mockStream();
    void playPreShow();
    /// Appends a line of replay figures to `note` when a replay engine runs.
    void longRound(std::string& note);
    void hold();
    void emergencyLive();
    void emergencyCut();
    void editRemove();
    void editSeek();
    void editIn();
    void editOut();
    void archiveStop();
    void archiveOpen();
    void archivePlay();
    void focus();

    /// Plugs every step into `runner`, which must not outlive these steps.
    void install(SnapshotRunner& runner);

private:
    /// Imports the test media and keeps the pair; `done` once, at the latest after the bound.
    void importPair(std::function<void()> done);
    /// The asset list of the media block, read once after the import's pause.
    const std::vector<MediaAsset>& assets();
    /// The first asset at `url`, else the first asset; none in an empty library.
    std::optional<MediaAsset> assetFor(const std::filesystem::path& url);

    AppState& state_;
    SnapshotArgs args_;
    DebugSnapshot::SnapshotMediaPacing pacing_;
    DebugSnapshot::TestMediaPair media_;
    std::optional<std::vector<MediaAsset>> assets_;
    std::optional<MediaAsset> cued_;
    std::optional<std::optional<Uuid>> holdingAsset_;
    std::optional<int64_t> editBase_;
};

}  // namespace velmorant
