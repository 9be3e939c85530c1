// The recordings and clips service over folders made in the test, an idle recorder, settings of
// its own and a manual main thread: the lists it publishes and when, how it follows the clip
// folder, which recording serves an export and what each outcome tells, copies and renames,
// and what is left to arrive after `stopReporting` and after the shutdown.
#include "clipservice/RecordingsAndClipsService.h"

#include <gtest/gtest.h>

#include <variant>

#include "base/MainExecutor.h"
#include "capture/CaptureConfiguration.h"
#include "clips/ClipLibrary.h"
#include "clipservice/RecordingsAndClipsSettings.h"
#include "recording/RecordingEngine.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

namespace fs = std::filesystem;
using Change = RecordingsAndClipsSnapshot::Change;
using Severity = ClipsAlert::Severity;

// Settings held in memory. The service keeps a pointer to them, so the fixture declares them
// before the service and they outlive it.
class TestSettings final : public RecordingsAndClipsSettings {
public:
    fs::path recordingRoot() const override { return root; }
    fs::path clipDirectory() const override { return clips; }
    Connection connectClipDirectory(std::function<void()> changed) override { return changes.connect(std::move(changed)); }
    void setClipDirectory(fs::path folder) {
        // The folder is stored before the signal goes out, so a listener that reads
        // clipDirectory() from its callback gets the new one. The signal is sent even when the
        // folder is the same as before.
        clips = std::move(folder);
        changes.emit();
    }

    fs::path root, clips;
    Signal<> changes;
};

// The id is random, so two series made here differ even at the same rate, and a request can be
// matched to one of them by id alone.
RecordingSeries seriesAt(FrameRate rate) {
    RecordingSeries series;
    series.id = Uuid::random();
    series.format = CaptureConfiguration::standard().format;
    series.format.frameRate = rate;
    return series;
}

// Wires a real service to a real but idle recorder and collects what the service reports.
// Main-thread work waits in a ManualExecutor until a test drains it, which lets a test look at the
// state between the background work and its delivery.
class RecordingsAndClipsServiceTest : public testing::Test {
protected:
    RecordingsAndClipsServiceTest() {
        // The folders are set before the service is created, since it is given these settings at
        // creation. Neither folder is made here, so a test starts with a recording root that does
        // not exist.
        settings.root = folder.path() / "recordings";
        settings.clips = folder.path() / "clips";
        RecordingConfiguration configuration;
        configuration.rootURL = settings.root;
        recorder = RecordingEngine::create(configuration);
        service = RecordingsAndClipsService::create({&executor, recorder, &settings});
        connections.add(service->connectSnapshot([this](const auto& snapshot) { published.push_back(snapshot); }));
        // Alerts and ended requests also go into one shared `events` list, because the separate
        // vectors could not show which of the two came first.
        connections.add(service->connectAlert([this](const ClipsAlert& alert) {
            events.push_back("alert " + alert.title);
            alerts.push_back(alert);
        }));
        connections.add(service->connectExportEnded([this](const Uuid& id) {
            events.push_back("ended");
            ended.push_back(id);
        }));
    }
    ~RecordingsAndClipsServiceTest() override {
        // The service goes first because it was created with the recorder. A test may already have
        // shut the service down, so a repeated call has to be harmless.
        service->shutdown();
        recorder->shutdown();
    }

    // Both steps are needed, in this order: the listings are read in the background and then post
    // their result to the executor. Draining first could run before anything was posted.
    void settle() {
        service->waitForListings();
        executor.drain();
    }

    /// A clip as the exporter leaves it: a movie and its sidecar.
    ReplayClip writeClip(const fs::path& directory, const std::string& name, int64_t createdSeconds, FrameRate rate) {
        ReplayClip clip;
        clip.id = Uuid::random();
        clip.name = name;
        clip.url = directory / (name + ".mov");
        clip.frameRate = rate;
        clip.format = CaptureConfiguration::standard().format;
        clip.createdAt = Date(std::chrono::seconds(createdSeconds));
        test::writeText(clip.url, "movie");
        ClipLibrary::writeSidecar(clip);
        return clip;
    }

    static std::vector<std::string> names(const std::vector<ReplayClip>& clips) {
        std::vector<std::string> out;
        for (const auto& clip : clips) out.push_back(clip.name);
        return out;
    }

    /// Sources whose exports are recorded instead of run.
    RecordingsAndClipsService::ExportSources recordingSources() {
        // The lambdas capture the fixture, so the sources may be used only while it lives. Each
        // completion is stored in `runs` and not called, which leaves the test to decide when an
        // export ends and with what result.
        RecordingsAndClipsService::ExportSources sources;
        // Copies `show` on every call, so the service gets a series of its own and not a view of
        // the fixture's member.
        sources.liveSeries = [this] { return std::make_shared<const RecordingSeries>(show); };
        sources.runExport = [this](ClipExporter& exporter, const ClipExportRequest& request, const RecordingSeries& series,
                                   std::function<void(const ClipExportResult&)> completion) {
            // The clip folder is read now, at the moment of the call, because an exporter can be
            // pointed at another folder later.
            runs.push_back({&exporter, request, series.id, exporter.clipDirectory(), std::move(completion)});
        };
        return sources;
    }

    // Each request gets a new id, which is how a test tells in `ended` which export finished. The
    // range is arbitrary; the tests check that it arrives unchanged.
    ClipExportRequest request(const Uuid& series) const {
        ClipExportRequest r;
        r.id = Uuid::random();
        r.seriesID = series;
        r.inFrame = 100;
        r.outFrame = 160;
        r.name = "Save";
        return r;
    }

    struct Run {
        // Compared by address and never dereferenced after the call, so it does not matter whether
        // the exporter still exists.
        ClipExporter* exporter;
        ClipExportRequest request;
        Uuid series;
        fs::path directory;
        std::function<void(const ClipExportResult&)> completion;
    };

    // Members are destroyed in reverse order, so the folder, the executor and the settings are
    // declared first to outlast the recorder and the service that use them.
    test::TemporaryFolder folder;
    ManualExecutor executor;
    TestSettings settings;
    std::shared_ptr<RecordingEngine> recorder;
    std::shared_ptr<RecordingsAndClipsService> service;
    ConnectionBag connections;
    std::vector<std::shared_ptr<const RecordingsAndClipsSnapshot>> published;
    std::vector<ClipsAlert> alerts;
    std::vector<Uuid> ended;
    std::vector<std::string> events;
    std::vector<Run> runs;
    // 1001/60000 of a second per frame, which is 59.94 frames per second. This is the series the
    // sources report as live.
    RecordingSeries show = seriesAt(FrameRate(1001, 60000));
};

TEST_F(RecordingsAndClipsServiceTest, ScansAndLoadsArePublishedInOneMainThreadTaskEachAndAnUnlistableRootPublishesNothing) {
    service->scanRecordings();
    settle();
    EXPECT_TRUE(published.empty());  // the root does not exist yet

    fs::create_directories(settings.root / "Session 2025-03-01 10.00.00");
    // Has no space after "Session", so the scan must leave it out and list one recording.
    fs::create_directories(settings.root / "Sessions");
    writeClip(settings.clips, "Goal", 1'740'000'000, FrameRate(1001, 60000));
    // Created 100 seconds after "Goal". The loaded list is newest first, so "Save" is expected
    // ahead of it although it was written second.
    writeClip(settings.clips, "Save", 1'740'000'100, FrameRate(1001, 30000));
    service->scanRecordings();
    service->reloadClips();
    service->waitForListings();
    EXPECT_TRUE(published.empty());  // read, but not yet on the main thread
    executor.drain();
    // One snapshot for each request, in the order asked: the scan, then the load.
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published[0]->change, Change::recordingsListed);
    ASSERT_EQ(published[0]->recordings.size(), 1u);
    EXPECT_EQ(published[0]->recordings[0].name, "Session 2025-03-01 10.00.00");
    EXPECT_FALSE(published[0]->recordings[0].isCurrent);
    EXPECT_EQ(published[1]->change, Change::clipsLoaded);
    EXPECT_EQ(names(published[1]->clips), (std::vector<std::string>{"Save", "Goal"}));
    // Each snapshot keeps the other list.
    EXPECT_EQ(published[1]->recordings, published[0]->recordings);
    // Compares the pointers: the current snapshot is the very object published last, not an equal
    // copy.
    EXPECT_EQ(service->snapshot(), published[1]);
}

TEST_F(RecordingsAndClipsServiceTest, TheLibraryAndTheShowsExporterFollowTheClipFolderAtOnceAndItsClipsAreLoadedWhenAskedFor) {
    const fs::path elsewhere = folder.path() / "other clips";
    writeClip(elsewhere, "Goal", 1'740'000'000, FrameRate(1001, 30000));
    service->reloadClipsIfFolderChanged();
    settle();
    EXPECT_TRUE(published.empty());  // unchanged: nothing is loaded

    settings.setClipDirectory(elsewhere);
    // Checked before settle(), so the exporter has to follow within the signal itself, without
    // waiting for the executor.
    EXPECT_EQ(service->liveExporter()->clipDirectory(), elsewhere);
    settle();
    EXPECT_TRUE(published.empty());  // loaded when asked for, not before
    service->reloadClipsIfFolderChanged();
    settle();
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0]->change, Change::clipsLoaded);
    EXPECT_EQ(names(published[0]->clips), std::vector<std::string>{"Goal"});

    // Loaded once however often asked for; the same folder again is no change.
    service->reloadClipsIfFolderChanged();
    // The signal fires although the path is equal, so the service has to compare folders and
    // cannot treat each signal as a change.
    settings.setClipDirectory(elsewhere);
    service->reloadClipsIfFolderChanged();
    settle();
    EXPECT_EQ(published.size(), 1u);
}

TEST_F(RecordingsAndClipsServiceTest, AnExportIsServedByTheOpenRecordingThenTheAngleThenTheShowOrRefused) {
    const RecordingSeries archived = seriesAt(FrameRate(1001, 30000));
    // Created with a different folder on purpose. When the run below reports settings.clips,
    // exportClip must have redirected this exporter before running it.
    auto archiveExporter = ClipExporter::create(recorder, folder.path() / "clips then");
    std::optional<RecordingsAndClipsService::AngleSource> angle;
    int angleAsked = 0;
    auto sources = recordingSources();
    sources.archiveExporter = archiveExporter.get();
    sources.archiveSeries = &archived;
    // Captures by reference, so assigning `angle` between exports changes what the next one is
    // told, and the counter shows whether the service asked at all.
    sources.angle = [&] {
        ++angleAsked;
        return angle;
    };

    // The open recording, into the clip folder of now; the angle is not asked.
    service->exportClip(request(archived.id), sources);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].exporter, archiveExporter.get());
    EXPECT_EQ(runs[0].directory, settings.clips);
    EXPECT_EQ(runs[0].series, archived.id);
    EXPECT_EQ(angleAsked, 0);

    // The show's series without an angle: the show's exporter, the request unchanged.
    const ClipExportRequest live = request(show.id);
    service->exportClip(live, sources);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].exporter, service->liveExporter());
    EXPECT_EQ(runs[1].request, live);

    // With an angle: an exporter of its own, the angle's name added; unnamed, nothing added.
    const RecordingSeries angleSeries = seriesAt(FrameRate(1001, 60000));
    const struct {
        std::optional<std::string> name;
        std::string expected;
    } cases[] = {{"Camera 2", "Save \u00b7 Camera 2"}, {std::nullopt, "Save"}};
    for (const auto& c : cases) {
        angle = RecordingsAndClipsService::AngleSource{recorder, angleSeries, c.name};
        service->exportClip(live, sources);
        // Taken afresh in each round, because a later push into `runs` may move its elements.
        const Run& run = runs.back();
        EXPECT_NE(run.exporter, service->liveExporter());
        EXPECT_NE(run.exporter, archiveExporter.get());
        EXPECT_EQ(run.request.name, c.expected);
        EXPECT_EQ(run.request.inFrame, 100);
        EXPECT_EQ(run.request.outFrame, 160);
        EXPECT_EQ(run.series, angleSeries.id);
    }
    // One run for the archive, one for the show and two for the angles.
    EXPECT_EQ(runs.size(), 4u);

    // Neither: refused at once, nothing run.
    const ClipExportRequest stale = request(Uuid::random());
    // The angle from the last round is still set, yet the request is refused: an angle stands in
    // for the show's series and does not serve an unknown one. The end is reported at once,
    // without a drain, so the caller is not left waiting.
    service->exportClip(stale, sources);
    EXPECT_EQ(runs.size(), 4u);
    EXPECT_EQ(ended, std::vector<Uuid>{stale.id});
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], (ClipsAlert{Severity::warning, "Clip range is from a previous session", ""}));
    // This exporter belongs to the test; the fixture's destructor shuts down only the service and
    // the recorder.
    archiveExporter->shutdown();
}

TEST_F(RecordingsAndClipsServiceTest, AnExportsOutcomeEndsItsRequestThenPublishesTheClipFirstAndTells) {
    writeClip(settings.clips, "Earlier", 1'740'000'000, FrameRate(1001, 30000));
    service->reloadClips();
    settle();
    // Drops the snapshot of the load, so what is counted below comes from the two exports alone.
    published.clear();

    auto sources = recordingSources();
    const ClipExportRequest failing = request(show.id), saving = request(show.id);
    service->exportClip(failing, sources);
    service->exportClip(saving, sources);
    ASSERT_EQ(runs.size(), 2u);
    // The completions come from the exporter's queue: nothing changes before the main thread.
    runs[0].completion(ClipExportError::noSegments());
    ReplayClip saved;
    saved.id = Uuid::random();
    saved.name = "Save";
    runs[1].completion(saved);
    EXPECT_TRUE(ended.empty());
    executor.drain();

    EXPECT_EQ(ended, (std::vector<Uuid>{failing.id, saving.id}));
    // For each export the request ends before its alert, and the first outcome is delivered in
    // full before the second.
    EXPECT_EQ(events, (std::vector<std::string>{"ended", "alert Clip export failed", "ended", "alert Clip saved"}));
    EXPECT_EQ(alerts[0].detail, "The requested range is no longer in the buffer.");
    EXPECT_EQ(alerts[1], (ClipsAlert{Severity::info, "Clip saved", "Save"}));
    // Two outcomes but one snapshot: a failed export changes no list and so publishes nothing.
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0]->change, Change::clipSaved);
    EXPECT_EQ(published[0]->changedClip, saved);
    // The new clip goes in front without a reload or a sort; `saved` was given no creation time
    // and still comes first.
    EXPECT_EQ(names(published[0]->clips), (std::vector<std::string>{"Save", "Earlier"}));
}

TEST_F(RecordingsAndClipsServiceTest, CopiesRunOffTheMainThreadAndRenamesChangeTheListedClip) {
    const ReplayClip clip = writeClip(settings.clips, "Goal", 1'740'000'000, FrameRate(1001, 60000));
    service->reloadClips();
    settle();

    service->exportClipCopy(clip, folder.path() / "Desktop copy.mov");
    // The parent folder does not exist, so this copy fails and exercises the warning.
    service->exportClipCopy(clip, folder.path() / "no such folder" / "copy.mov");
    // Waits for the copying only. The alerts are posted to the executor, which is why there are
    // none until the drain.
    service->waitForClipCopies();
    EXPECT_TRUE(alerts.empty());
    executor.drain();
    EXPECT_EQ(test::readText(folder.path() / "Desktop copy.mov"), "movie");
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0], (ClipsAlert{Severity::info, "Clip exported", "Desktop copy.mov"}));
    EXPECT_EQ(alerts[1].severity, Severity::warning);
    EXPECT_EQ(alerts[1].title, "Clip export failed");

    published.clear();
    service->renameClip(clip, "Great save");
    // Checked without settle(): the rename and its snapshot are complete when renameClip returns.
    EXPECT_TRUE(fs::exists(settings.clips / "Great save.mov"));
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0]->change, Change::clipRenamed);
    EXPECT_EQ(names(published[0]->clips), std::vector<std::string>{"Great save"});

    // A clip whose movie is gone can be neither renamed nor deleted: a warning, the list kept.
    ReplayClip gone = clip;
    // Keeps the id of the clip, so it is the missing movie that makes the rename and the delete
    // fail, not an unknown id.
    gone.url = settings.clips / "Gone.mov";
    service->renameClip(gone, "Other");
    service->deleteClip(gone);
    EXPECT_EQ(published.size(), 1u);
    // The alerts were not cleared after the copies, which took places 0 and 1.
    EXPECT_EQ(alerts[2].title, "Could not rename clip");
    EXPECT_EQ(alerts[3].title, "Could not delete clip");
}

// Needs no service: a snapshot carries its kind of change and the changed clip, and
// applyClipChange replays that on a list someone else holds.
TEST(ClipChange, AnotherListTakesTheSameChange) {
    // The default argument is evaluated on each call, so "A", "B" and "Other" get different ids,
    // while "A2" is given the id of "A" to act as its renamed form.
    auto clip = [](const char* name, Uuid id = Uuid::random()) {
        ReplayClip made;
        made.id = id;
        made.name = name;
        return made;
    };
    const ReplayClip a = clip("A"), b = clip("B"), renamed = clip("A2", a.id), other = clip("Other");
    const struct {
        const char* what;
        Change change;
        ReplayClip changed;
        std::vector<ReplayClip> before, after;
    } cases[] = {
        {"a load replaces the list", Change::clipsLoaded, {}, {a}, {b}},
        {"a save comes first", Change::clipSaved, b, {a}, {b, a}},
        {"a removal takes every clip of its id", Change::clipRemoved, a, {a, b, a}, {b}},
        {"a rename replaces the first of its id", Change::clipRenamed, renamed, {b, a, a}, {b, renamed, a}},
        {"a rename of an unlisted clip changes nothing", Change::clipRenamed, other, {a}, {a}},
        {"a scan leaves the clips alone", Change::recordingsListed, {}, {a}, {a}},
    };
    for (const auto& c : cases) {
        RecordingsAndClipsSnapshot snapshot;
        // Differs from most of the starting lists on purpose. Only a load may take this list over,
        // as {a} becoming {b}; any other change that copied it would give a wrong result.
        snapshot.clips = {b};
        snapshot.change = c.change;
        snapshot.changedClip = c.changed;
        std::vector<ReplayClip> list = c.before;
        snapshot.applyClipChange(list);
        EXPECT_EQ(list, c.after) << c.what;
    }
}

TEST_F(RecordingsAndClipsServiceTest, AfterStopReportingOnlyListingsArriveAndAfterTheShutdownNothing) {
    auto sources = recordingSources();
    service->exportClip(request(show.id), sources);
    fs::create_directories(settings.root / "Session 2025-03-01 10.00.00");
    service->stopReporting();
    // The export began before stopReporting and ends after it, so its end, its alert and its clip
    // must all be dropped. The scan that follows still publishes.
    runs[0].completion(ReplayClip{});
    service->scanRecordings();
    settle();
    EXPECT_TRUE(ended.empty());
    EXPECT_TRUE(alerts.empty());
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0]->change, Change::recordingsListed);

    // Read before the shutdown, posted after it: nothing is published; work asked for later is
    // refused, a change of the folder is not followed.
    published.clear();
    service->scanRecordings();
    service->reloadClips();
    service->waitForListings();
    service->shutdown();
    // The second call checks that a repeated shutdown does nothing; the fixture's destructor makes
    // a third.
    service->shutdown();
    executor.drain();
    settings.setClipDirectory(folder.path() / "later");
    service->reloadClipsIfFolderChanged();
    service->scanRecordings();
    service->renameClip(ReplayClip{}, "x");
    service->exportClip(request(show.id), sources);
    // Has to return even though the service refused the scan, otherwise the test would hang here.
    service->waitForListings();
    executor.drain();
    EXPECT_TRUE(published.empty());
    EXPECT_TRUE(alerts.empty());
    // The one run is from before the shutdown; the export asked for afterwards never reached the
    // sources.
    EXPECT_EQ(runs.size(), 1u);
    EXPECT_EQ(service->liveExporter()->clipDirectory(), folder.path() / "clips");
}

}  // namespace
}  // namespace velmorant
