// The coordinator's lists from the disk: the recordings and the clips reach the model from the
// listing queue in one write, at the deferred start-up, on the tick's rescan and when the clip
// folder changes; an unreadable root keeps the model's list; a coordinator gone meanwhile writes
// nothing. And the whole road once: the recording engine writes two sessions, the scan lists them.
#include <algorithm>
#include <gtest/gtest.h>

#include "CoordinatorFixture.h"
#include "capture/CaptureSession.h"
#include "clips/ClipLibrary.h"
#include "clipservice/RecordingsScan.h"
#include "recording/RecordingEngine.h"
#include "settings/AppSettings.h"
#include "capture/MockCaptureProvider.h"
#include "recordingservice/RecordingService.h"

namespace velmorant {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> names(const std::vector<RecordingSessionInfo>& sessions) {
    std::vector<std::string> out;
    for (const auto& session : sessions) out.push_back(session.name);
    return out;
}

class ListingsTest : public test::CoordinatorFixture {
protected:
    fs::path root() const { return state->settings().recordingRootURL(); }
    void makeSession(const std::string& name) { fs::create_directories(root() / name); }

    /// A clip as the exporter leaves it: a movie and its sidecar.
    ReplayClip writeClip(const fs::path& directory, const std::string& name, Date createdAt) {
        ReplayClip clip;
        clip.id = Uuid::random();
        clip.name = name;
        clip.url = directory / (name + ".mov");
        clip.frameRate = FrameRate(1001, 30000);
        clip.format = CaptureConfiguration::standard().format;
        clip.createdAt = createdAt;
        test::writeText(clip.url, std::string(64, 'm'));
        ClipLibrary::writeSidecar(clip);
        return clip;
    }

    /// Lets the listings asked for so far arrive in the model.
    void settle() {
        coordinator->waitForListings();
        executor.drain();
    }

    static std::vector<std::string> clipNames(const std::vector<ReplayClip>& clips) {
        std::vector<std::string> out;
        for (const auto& clip : clips) out.push_back(clip.name);
        return out;
    }
};

TEST_F(ListingsTest, TheDeferredStartUpListsTheRecordingsAndTheClips) {
    makeSession("Session 2025-03-01 10.00.00");
    makeSession("Session 2025-03-02 10.00.00");
    const fs::path clips = state->settings().clipDirectoryURL();
    writeClip(clips, "Goal", Date(std::chrono::seconds(1'740'000'000)));
    writeClip(clips, "Save", Date(std::chrono::seconds(1'740'000'100)));
    build();
    executor.drain();
    EXPECT_TRUE(state->recordings().empty());
    coordinator->runDeferredStartup();
    settle();
    EXPECT_EQ(state->recordings().size(), 2u);
    EXPECT_EQ(clipNames(state->clips()), (std::vector<std::string>{"Save", "Goal"}));
}

TEST_F(ListingsTest, ARootThatCannotBeListedLeavesTheModelsList) {
    RecordingSessionInfo earlier;
    earlier.id = earlier.name = "Session earlier";
    state->recordings.set({earlier});
    build();
    coordinator->runDeferredStartup();  // the root does not exist
    settle();
    EXPECT_EQ(names(state->recordings()), std::vector<std::string>{"Session earlier"});

    test::writeText(root(), "not a folder");
    for (int i = 0; i < 100; ++i) coordinator->publishStatus();
    settle();
    EXPECT_EQ(names(state->recordings()), std::vector<std::string>{"Session earlier"});

    // Readable again: the next rescan replaces the list.
    fs::remove(root());
    makeSession("Session 2025-03-01 10.00.00");
    for (int i = 0; i < 100; ++i) coordinator->publishStatus();
    settle();
    EXPECT_EQ(names(state->recordings()), std::vector<std::string>{"Session 2025-03-01 10.00.00"});
}

TEST_F(ListingsTest, TheTickRescansEveryHundredthTimeOnceTheDeferredStartUpRan) {
    makeSession("Session 2025-03-01 10.00.00");
    build();
    for (int i = 0; i < 250; ++i) coordinator->publishStatus();
    settle();
    EXPECT_TRUE(state->recordings().empty());

    coordinator->runDeferredStartup();
    settle();
    ASSERT_EQ(state->recordings().size(), 1u);
    makeSession("Session 2025-03-02 10.00.00");
    for (int i = 0; i < 99; ++i) coordinator->publishStatus();
    settle();
    EXPECT_EQ(state->recordings().size(), 1u);
    coordinator->publishStatus();
    settle();
    EXPECT_EQ(state->recordings().size(), 2u);
}

TEST_F(ListingsTest, ANewClipFolderIsListedAtTheNextTick) {
    build();
    coordinator->runDeferredStartup();
    settle();
    EXPECT_TRUE(state->clips().empty());

    const fs::path elsewhere = folder.path() / "other clips";
    writeClip(elsewhere, "Goal", Date(std::chrono::seconds(1'740'000'000)));
    state->settings().clipDirectoryURL.set(elsewhere);
    coordinator->publishStatus();
    settle();
    EXPECT_EQ(clipNames(state->clips()), std::vector<std::string>{"Goal"});
    // Unchanged since: no further reload is asked for.
    fs::remove_all(elsewhere);
    coordinator->publishStatus();
    settle();
    EXPECT_EQ(clipNames(state->clips()), std::vector<std::string>{"Goal"});
}

TEST_F(ListingsTest, AListingThatArrivesAfterTheCoordinatorWentWritesNothing) {
    makeSession("Session 2025-03-01 10.00.00");
    writeClip(state->settings().clipDirectoryURL(), "Goal", Date(std::chrono::seconds(1'740'000'000)));
    build();
    coordinator->runDeferredStartup();
    coordinator->waitForListings();
    coordinator.reset();
    executor.drain();
    EXPECT_TRUE(state->recordings().empty());
    EXPECT_TRUE(state->clips().empty());
}

// The recording engine writes two sessions of the test pattern at 59.94; the first one gets a
// per-input recording under "Inputs", the second one is still running when the scan reads them.
TEST_F(ListingsTest, TwoRecordedSessionsAreListedNewestFirstWithTheirMoviesAndFormat) {
    auto pattern = state->mockProvider->patternDevice();
    state->settings().selectedDeviceID.set(pattern->info().id);
    state->settings().monitorInputsWhenIdle.set(false);
    state->settings().keepRecordingAfterStop.set(true);
    state->syncEngineInputFromSettings();
    const CaptureConfiguration configuration = state->settings().captureConfiguration();
    ASSERT_EQ(configuration.format.frameRate, FrameRate(1001, 60000));
    build();
    auto recordSome = [&] {
        coordinator->startCapture(pattern->info().id, configuration);
        return drainUntil([&] {
            return state->engine().captureState == CaptureState::capturing() && coordinator->recording().session()->series() &&
                   coordinator->recording().session()->latestFrame() > 20;
        });
    };
    // The recorder makes the running series' folder on its own queue, which can lag behind the
    // capture session's frames; until then it still names the folder of the series before.
    auto runningSeriesFolder = [&] {
        std::optional<fs::path> folder;
        drainUntil([&] {
            const std::shared_ptr<const RecordingSeries> series = coordinator->recording().session()->series();
            folder = series ? coordinator->recorder()->sessionDirectory(series->id) : std::nullopt;
            return folder.has_value();
        });
        return folder;
    };

    ASSERT_TRUE(recordSome());
    const std::optional<fs::path> first = runningSeriesFolder();
    ASSERT_TRUE(first);
    coordinator->stopCapture();
    ASSERT_TRUE(drainUntil([&] { return coordinator->keptRecordingURL() == first; }));
    fs::path aMovie;
    for (const auto& entry : fs::directory_iterator(*first))
        if (entry.path().extension() == ".mov") aMovie = entry.path();
    ASSERT_FALSE(aMovie.empty());
    // A per-input recording of the same length.
    const fs::path perInput = *first / "Inputs" / "Camera 2" / aMovie.filename();
    fs::create_directories(perInput.parent_path());
    fs::copy_file(aMovie, perInput);

    ASSERT_TRUE(recordSome());
    const std::optional<fs::path> second = runningSeriesFolder();
    ASSERT_TRUE(second);
    ASSERT_NE(second, first);

    coordinator->runDeferredStartup();
    settle();
    // Counted once the scan is done: the stopped recording closes its last segment on its own queue.
    int movies = 0;
    int64_t bytes = int64_t(fs::file_size(perInput));
    for (const auto& entry : fs::directory_iterator(*first))
        if (entry.path().extension() == ".mov") {
            ++movies;
            bytes += int64_t(entry.file_size());
        }
    const std::vector<RecordingSessionInfo>& sessions = state->recordings();
    // A heavily loaded machine can stall the pattern device long enough for the recording to
    // begin a new series in a folder of its own: both sessions must be listed, whatever else is.
    auto listed = [&](const fs::path& url) {
        return std::find_if(sessions.begin(), sessions.end(), [&](const auto& s) { return s.url == url; });
    };
    const auto runningAt = listed(*second), finishedAt = listed(*first);
    ASSERT_NE(runningAt, sessions.end());
    ASSERT_NE(finishedAt, sessions.end());
    const auto& running = *runningAt;
    const auto& finished = *finishedAt;
    if (RecordingsScan::folderTimes(*first).birth || second->filename().string().size() == first->filename().string().size())
        EXPECT_LT(runningAt, finishedAt) << "the newer session comes first";
    EXPECT_TRUE(running.isCurrent);
    EXPECT_FALSE(finished.isCurrent);
    EXPECT_EQ(finished.segmentCount, movies);
    EXPECT_EQ(finished.byteSize, bytes);
    EXPECT_EQ(finished.name, first->filename().string());
    for (const auto* session : {&running, &finished}) EXPECT_EQ(session->formatName, "1080p59.94 \u00b7 ProRes 422");
    coordinator->stopCapture();
}

}  // namespace
}  // namespace velmorant
