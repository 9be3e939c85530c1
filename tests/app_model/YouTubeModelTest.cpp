// The model's YouTube support status and its one import, over a fake tool, a fake importer
// whose downloads each test ends by hand, and a fake host standing for the media library, the
// switcher and Preview. The work threads are real; results reach the model through a manual
// executor that the tests drain, and the quit's wait runs on a manual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>

#include "SettingsTestSupport.h"
#include "app/SwitcherInputs.h"
#include "app/YouTubeModel.h"
#include "base/Cancellation.h"
#include "base/MainExecutor.h"
#include "base/MainScheduler.h"
#include "settings/AppSettings.h"
#include "youtube/YTDLPError.h"
#include "youtube/YouTubeImportFailure.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

constexpr const char* videoLink = "https://www.youtube.com/watch?v=abc123";
// The expected operator texts are compared whole, so a change of wording in the model has to be
// repeated here.
constexpr const char* notYouTubeText = "Enter a YouTube link (youtube.com or youtu.be).";
constexpr const char* fullText = "The switcher is full (8 inputs). Remove one first.";
constexpr const char* keptDetail =
    "It is in Media. Preview keeps what you set up; cue the video from Media when you want it.";

/// One download of the fake importer; it runs until the test ends it (or, when it honours
/// stop requests, until it is cancelled).
struct Download {
    std::string url;
    std::filesystem::path into;
    YouTubeVideoSource::Progress progress;
    // The test's own copy of the token, so a test can still ask whether stop was requested after
    // the import call has returned.
    std::stop_token stop;
    // Copied from `Downloads` when the download starts, so changing the shared flag later does not
    // affect one that already runs.
    bool honoursStop = true;
    // Guarded by the lock of `Downloads`.
    bool ended = false;
    // An ended download has either a file or an error. `run` looks at the error first and reads
    // the file only when there is none.
    std::optional<std::filesystem::path> file;
    std::exception_ptr error;
};

/// What every fake importer of a test shares.
class Downloads {
public:
    /// Whether downloads started from now on stop when asked.
    bool honoursStop = true;

    // Blocks the importer's work thread until the test decides the outcome. A download that was
    // ended returns its file or rethrows its error; one released by a stop request or by closing
    // throws CancellationError.
    std::filesystem::path run(const std::string& url, const std::filesystem::path& into,
                              const YouTubeVideoSource::Progress& progress, std::stop_token stop) {
        auto download = std::make_shared<Download>();
        download->url = url;
        download->into = into;
        download->progress = progress;
        download->stop = stop;
        download->honoursStop = honoursStop;
        // Made before the lock is taken: it runs at once, on this thread, when stop was asked already.
        std::stop_callback wake(stop, [this] {
            // The lock is needed even though nothing is written here. Without it the notification
            // could fall between the waiter's check of its condition and its going to sleep, and
            // the download would sleep on after the stop.
            std::lock_guard guard(lock_);
            changed_.notify_all();
        });
        std::unique_lock guard(lock_);
        started_.push_back(download);
        changed_.notify_all();
        // A download that does not honour stops stays here although its token says stop. Tests use
        // this to let a cancelled download deliver a file or an error late.
        changed_.wait(guard, [&] {
            return download->ended || closed_ || (download->honoursStop && stop.stop_requested());
        });
        // `ended` decides before the stop request does, so an outcome set by the test is delivered
        // even when the download was cancelled as well.
        if (!download->ended) throw CancellationError();
        if (download->error) std::rethrow_exception(download->error);
        return *download->file;
    }

    size_t count() {
        std::lock_guard guard(lock_);
        return started_.size();
    }
    /// The download started as number `index` (from 0), once it has started.
    std::shared_ptr<Download> at(size_t index) {
        // The download starts on a work thread some time after `startImport` returns, so its place
        // in the list has to be waited for. If it never comes, a test failure is recorded and null
        // is returned.
        EXPECT_TRUE(test::waitFor([&] { return count() > index; })) << "download " << index << " never started";
        std::lock_guard guard(lock_);
        return index < started_.size() ? started_[index] : nullptr;
    }
    void finish(size_t index, std::filesystem::path file) { end(index, std::move(file), nullptr); }
    void fail(size_t index, std::exception_ptr error) { end(index, std::nullopt, std::move(error)); }
    /// Ends every download that still runs, and every one that starts from now on, as cancelled.
    void endAll() {
        std::lock_guard guard(lock_);
        // Set under the same lock as the sweep below, so no download falls between the two: one
        // that is already listed is ended here, and one that registers later finds `closed_` true
        // and throws at once.
        closed_ = true;
        for (auto& download : started_)
            if (!download->ended) {
                download->ended = true;
                download->error = std::make_exception_ptr(CancellationError());
            }
        changed_.notify_all();
    }

private:
    void end(size_t index, std::optional<std::filesystem::path> file, std::exception_ptr error) {
        // Has to come before the lock is taken, because `at` locks the same mutex, which is not
        // recursive. Waiting inside `at` also lets a test finish a download directly after
        // starting its import.
        auto download = at(index);
        std::lock_guard guard(lock_);
        download->ended = true;
        download->file = std::move(file);
        download->error = std::move(error);
        changed_.notify_all();
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::shared_ptr<Download>> started_;
    bool closed_ = false;
};

// Holds no state of its own. The model may ask for a new importer for each download, while the
// shared `Downloads` numbers them in one list across all importers.
class FakeImporter final : public YouTubeVideoSource {
public:
    explicit FakeImporter(std::shared_ptr<Downloads> downloads) : downloads_(std::move(downloads)) {}
    std::filesystem::path importVideo(const std::string& url, const std::filesystem::path& into,
                                      const YouTubeVideoSource::Progress& progress, std::stop_token stop) override {
        return downloads_->run(url, into, progress, std::move(stop));
    }

private:
    std::shared_ptr<Downloads> downloads_;
};

/// A tool whose install and update wait until the test lets them finish.
class FakeSupportTool final : public YouTubeSupportTool {
public:
    std::optional<YTDLPInfo> found;
    std::optional<std::filesystem::path> runtime;
    std::optional<YTDLPInfo> installResult;
    std::exception_ptr failure;
    // Atomic because the counts are raised where the tool's calls run, on work threads for
    // installs and updates, and read on the test's thread.
    std::atomic<int> installs{0}, updates{0}, clears{0};

    std::optional<YTDLPInfo> locate() override {
        std::lock_guard guard(lock_);
        return found;
    }
    std::optional<std::filesystem::path> locateJSRuntime() override {
        std::lock_guard guard(lock_);
        return runtime;
    }
    void clearCache() override { ++clears; }
    // Passes the progress callback out before it blocks, so a test can report fractions while the
    // install is held. The outcome is chosen after the release: a set `failure` wins, otherwise
    // `installResult` has to hold a value.
    YTDLPInfo installAppManaged(const std::function<void(double)>& progress, std::stop_token) override {
        ++installs;
        {
            std::lock_guard guard(lock_);
            progress_ = progress;
        }
        wait();
        // Taken again because `wait` uses its own lock and has released it by the time it returns.
        std::lock_guard guard(lock_);
        if (failure) std::rethrow_exception(failure);
        return *installResult;
    }
    void updateAppManaged(std::stop_token) override {
        ++updates;
        wait();
        std::lock_guard guard(lock_);
        if (failure) std::rethrow_exception(failure);
    }

    /// Reports a fraction as the running install's download would, from the test's thread.
    void reportProgress(double fraction) {
        // The install hands over its callback from a work thread, so a report made straight after
        // `installSupport` has to wait for it.
        ASSERT_TRUE(test::waitFor([&] {
            std::lock_guard guard(lock_);
            return bool(progress_);
        }));
        // Copied out so that the call below runs without the lock; the callback leads into the
        // model's code, and other threads must be able to use the tool meanwhile.
        std::function<void(double)> progress;
        {
            std::lock_guard guard(lock_);
            progress = progress_;
        }
        progress(fraction);
    }
    /// Lets the waiting install or update end (and every later one run straight through).
    void release() {
        std::lock_guard guard(lock_);
        released_ = true;
        changed_.notify_all();
    }
    void hold() {
        std::lock_guard guard(lock_);
        released_ = false;
    }

private:
    void wait() {
        std::unique_lock guard(lock_);
        // The flag is checked before sleeping, so a release that comes before the install or
        // update even starts is not lost: the call passes straight through.
        changed_.wait(guard, [&] { return released_; });
    }
    std::mutex lock_;
    std::condition_variable changed_;
    bool released_ = false;
    std::function<void(double)> progress_;
};

/// The media library, switcher and Preview, as far as the import reaches them.
class FakeHost final : public YouTubeModelHost {
public:
    // Both are references to the fixture's objects. The settings are the ones the model also
    // reads, so an input added here is visible to it.
    FakeHost(AppSettings& settings, ManualExecutor& main) : settings_(settings), main_(main) {}

    struct Import {
        std::filesystem::path file;
        std::optional<Uuid> into;
        std::function<void(MediaImportReport)> completion;
    };
    std::vector<Import> imports;
    std::map<Uuid, MediaAsset> library;
    // Set by hand and not derived from the stored inputs, so a test can choose what the host
    // reports independently of the settings.
    int64_t inputCount = 1;
    /// The switcher takes no input (as when it is full or the media is one already).
    bool refusesInputs = false;
    std::vector<std::pair<Uuid, std::string>> inputRequests;
    std::optional<Uuid> previewCue;
    bool pendingSource = false;
    bool parked = true;
    /// Cueing fails (the file went missing): Preview stays as it was.
    bool cueFails = false;
    std::vector<Uuid> cueRequests;
    std::vector<OperatorAlert> alerts;

    /// Answers the last import, later, on the main thread, as the model's import does.
    void answer(MediaImportReport report) {
        // The completion is posted, not called, so it runs in a later drain and not inside this
        // call. Only the newest import is answered.
        ASSERT_FALSE(imports.empty());
        main_.post([completion = imports.back().completion, report] { completion(report); });
    }
    MediaAsset addAsset(const std::string& name, const std::filesystem::path& file) {
        MediaAsset asset;
        asset.name = name;
        asset.url = file;
        library[asset.id] = asset;
        return asset;
    }

    void importMedia(const std::filesystem::path& file, std::optional<Uuid> into,
                     std::function<void(MediaImportReport)> completion) override {
        // Nothing is answered here: the completion is kept, and the job stays in its adding step
        // until the test calls `answer`.
        imports.push_back({file, into, std::move(completion)});
    }
    std::optional<MediaAsset> asset(const std::filesystem::path& forFile) override {
        // The path has to match exactly, so a test must add the asset with the same path that the
        // download returned.
        for (const auto& [id, asset] : library)
            if (asset.url == forFile) return asset;
        return std::nullopt;
    }
    // Empty once a test has erased the asset, which is how the model's wording for a video without
    // a name is reached.
    std::optional<std::string> assetName(const Uuid& id) override {
        const auto found = library.find(id);
        return found == library.end() ? std::nullopt : std::optional<std::string>(found->second.name);
    }
    int64_t switcherInputCount() override { return inputCount; }
    /// As the switching actions do: input 1 when no device is selected, else appended.
    void addSwitcherMediaInput(const Uuid& assetID, const std::string& name) override {
        // Recorded before the refusal, so tests can check what the model asked for even when
        // nothing was added.
        inputRequests.emplace_back(assetID, name);
        if (refusesInputs) return;
        // With no device selected the video becomes the selected device and nothing is appended to
        // the stored inputs. That is why the selected device counts as input 1 and the stored
        // inputs as 2 and up.
        if (!settings_.selectedDeviceID()) {
            settings_.selectedDeviceID.set(mediaInputDeviceID(assetID));
            return;
        }
        SwitcherInputSetting input;
        input.id = Uuid::random();
        input.deviceID = mediaInputDeviceID(assetID);
        input.name = name;
        auto inputs = settings_.switcherInputs();
        inputs.push_back(input);
        settings_.switcherInputs.set(inputs);
    }
    std::optional<Uuid> mediaPreviewCueAsset() override { return previewCue; }
    bool programSourcePending() override { return pendingSource; }
    bool deckIsParked() override { return parked; }
    void cueMediaInPreview(const Uuid& assetID) override {
        // The request is recorded whether or not the cue works. A failure shows only in
        // `previewCue` staying as it was; the call itself reports nothing.
        cueRequests.push_back(assetID);
        if (!cueFails) previewCue = assetID;
    }
    void postAlert(OperatorAlert alert) override { alerts.push_back(std::move(alert)); }

private:
    AppSettings& settings_;
    ManualExecutor& main_;
};

SwitcherInputSetting storedInput(CaptureDeviceID device) {
    SwitcherInputSetting input;
    input.id = Uuid::random();
    input.deviceID = std::move(device);
    input.name = "Stored";
    return input;
}

YTDLPInfo toolInfo(YTDLPInfo::Source source, const std::string& version = "2025.01.01") {
    return YTDLPInfo{"/opt/yt-dlp", version, source};
}

// The model is declared last because it is built on references to the members above it. These have
// to exist before it and remain until after it is gone.
class YouTubeModelTest : public ::testing::Test {
protected:
    test::TemporaryFolder folder;
    ManualExecutor main;
    ManualScheduler timers;
    AppSettings settings{std::make_shared<InMemoryDefaultsStore>(), test::testRun()};
    // The two published fields belong to the fixture and not to the model, so a test can still
    // read the job after the model was destroyed.
    ModelProperty<YouTubeSupportStatus> support;
    ModelProperty<std::optional<YouTubeImportJob>> import;
    std::shared_ptr<FakeSupportTool> tool = std::make_shared<FakeSupportTool>();
    std::shared_ptr<Downloads> downloads = std::make_shared<Downloads>();
    FakeHost host{settings, main};
    std::unique_ptr<YouTubeModel> model;

    void SetUp() override {
        // Set before the model exists, and the folder is really created, because `savedFile`
        // writes into it and tests check whether files there are kept or removed.
        settings.mediaDownloadsURL.set(folder.path() / "Downloads");
        std::filesystem::create_directories(folder.path() / "Downloads");
        YouTubeModel::Environment environment;
        environment.tool = tool;
        // The factory shares ownership of `downloads`, so the importers it makes keep the list
        // alive for their work threads.
        environment.makeImporter = [shared = downloads] { return std::make_unique<FakeImporter>(shared); };
        environment.mainExecutor = &main;
        environment.scheduler = &timers;
        model = std::make_unique<YouTubeModel>(YouTubeModel::Fields{support, import}, host, settings,
                                               std::move(environment));
    }
    void TearDown() override {
        // Both fakes are released first, so that no work thread is still blocked in one when the
        // model goes. The final drain then runs what those threads had posted, while the host and
        // the fields still exist.
        downloads->endAll();
        tool->release();
        model.reset();
        main.drain();
    }

    /// Drains the main thread until `condition` holds.
    bool until(const std::function<bool()>& condition) {
        // Draining inside the condition is essential: work threads only post their results, and
        // the posts take effect here. The condition is asked after the drain, so it sees what was
        // just delivered.
        return test::waitFor([&] {
            main.drain();
            return condition();
        });
    }
    // Needs a job to be present. After a cancel or a clear of a running download the field is
    // empty, so tests read `import()` itself there.
    const YouTubeImportJob& job() const { return *import(); }
    /// A file as a finished download leaves it.
    std::filesystem::path savedFile(const std::string& name) {
        const auto file = folder.path() / "Downloads" / name;
        std::ofstream(file) << "movie";
        return file;
    }
    /// Starts an import and brings it to its adding step with the file `name`.
    std::filesystem::path downloadUntilAdding(bool asInput, const std::string& name = "Clip.mp4") {
        // The number of downloads so far is the index of the next one, so this has to be read
        // before the import starts.
        const size_t index = downloads->count();
        model->startImport(videoLink, std::nullopt, asInput);
        // The file is on disk before the download ends, so the adding step finds what a real
        // download would have left.
        const auto file = savedFile(name);
        downloads->finish(index, file);
        // The job stops here of its own accord, because the fake host holds the completion back.
        // The caller can now arrange the library and the host before it answers.
        EXPECT_TRUE(until([&] { return import() && job().isAdding; }));
        return file;
    }
    MediaImportReport added(const MediaAsset& asset) {
        // A newly added asset appears in both lists. A duplicate appears only in `inLibrary`,
        // which one test below builds by hand.
        MediaImportReport report;
        report.added = {asset.id};
        report.inLibrary = {asset.id};
        report.summary = "Added 1 item.";
        return report;
    }
};

// ---- Support status.

TEST_F(YouTubeModelTest, OneInstallAtATimeWithProgressAndTheInstalledTool) {
    tool->installResult = toolInfo(YTDLPInfo::Source::appManaged);
    model->installSupport();
    // Checked without a drain: the busy state is set inside the call itself. The install cannot
    // have ended, since the tool is still held.
    EXPECT_TRUE(support().isBusy);
    EXPECT_EQ(support().progress, 0.0);
    EXPECT_EQ(support().message, "Downloading yt-dlp…");

    // A second install and an update while it runs change nothing.
    const YouTubeSupportStatus during = support();
    model->installSupport();
    model->updateSupport();
    EXPECT_EQ(support(), during);

    // Both reports are made before the next drain. The NaN comes second and has to be dropped, or
    // the wait for 0.45 would fail.
    tool->reportProgress(0.45);
    tool->reportProgress(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(until([&] { return support().progress == 0.45; }));

    tool->release();
    ASSERT_TRUE(until([&] { return !support().isBusy; }));
    EXPECT_EQ(support().info, tool->installResult);
    EXPECT_EQ(support().message, "Installed yt-dlp 2025.01.01 · Installed by Velmorant Vazaro.");
    EXPECT_EQ(support().progress, std::nullopt);
    EXPECT_TRUE(support().hasChecked);
    // The refused second install and the update did not reach the tool at all, so they cannot run
    // later either.
    EXPECT_EQ(tool->installs.load(), 1);
    EXPECT_EQ(tool->updates.load(), 0);
}

TEST_F(YouTubeModelTest, AFailedInstallSaysWhyAndKeepsTheToolThatWasFound) {
    const YTDLPInfo system = toolInfo(YTDLPInfo::Source::systemPackage);
    // The found tool is written straight into the published field, so no refresh has to run first.
    support.mutate([&](YouTubeSupportStatus& status) { status.info = system; });
    tool->failure = std::make_exception_ptr(YTDLPError::checksumMismatch());
    // Released before the install starts, so it fails without being held.
    tool->release();
    model->installSupport();
    ASSERT_TRUE(until([&] { return !support().isBusy; }));
    EXPECT_EQ(support().message,
              "The downloaded yt-dlp did not match its published checksum, so it was not installed.");
    // A failed install clears the progress and the busy state but does not touch the tool found
    // earlier, which can still be used.
    EXPECT_EQ(support().info, system);
    EXPECT_EQ(support().progress, std::nullopt);
    EXPECT_TRUE(support().hasChecked);
}

TEST_F(YouTubeModelTest, ARefreshDuringAnInstallPublishesAndTheInstallHasTheLastWord) {
    test::LogCapture log;
    tool->found = toolInfo(YTDLPInfo::Source::systemPackage);
    tool->installResult = toolInfo(YTDLPInfo::Source::appManaged, "2025.03.03");
    // The install stays held while the refresh runs to its end, which fixes the order of the two
    // results.
    model->installSupport();
    model->refreshSupport();
    EXPECT_EQ(tool->clears.load(), 1);
    ASSERT_TRUE(until([&] { return support().hasChecked; }));
    // The refresh publishes what it found but leaves the busy state and the message to the install
    // that still runs.
    EXPECT_EQ(support().info, tool->found);
    EXPECT_TRUE(support().isBusy);
    EXPECT_EQ(support().message, "Downloading yt-dlp…");
    EXPECT_TRUE(log.contains("YouTube Support: no JavaScript runtime (deno) found; some YouTube formats may be missing"));

    tool->release();
    ASSERT_TRUE(until([&] { return !support().isBusy; }));
    // The install ends last, so its own copy, 2025.03.03, replaces the system package that the
    // refresh had published.
    EXPECT_EQ(support().info, tool->installResult);
    EXPECT_EQ(support().message, "Installed yt-dlp 2025.03.03 · Installed by Velmorant Vazaro.");
}

TEST_F(YouTubeModelTest, ARefreshFindsTheRuntimeAndNothingIsFoundWithoutATool) {
    tool->runtime = "/home/op/.deno/bin/deno";
    model->refreshSupport();
    // `hasChecked` is what separates "looked and found no tool" from "not looked yet"; `info` is
    // empty in both cases.
    ASSERT_TRUE(until([&] { return support().hasChecked; }));
    EXPECT_EQ(support().info, std::nullopt);
    EXPECT_EQ(support().jsRuntime, tool->runtime);
    EXPECT_FALSE(support().isBusy);
    EXPECT_EQ(support().message, std::nullopt);
}

TEST_F(YouTubeModelTest, UpdateOnlyExplainsACopyItDoesNotManage) {
    struct Case {
        std::optional<YTDLPInfo::Source> source;
        std::string message;
    };
    const std::vector<Case> cases{
        {std::nullopt, "YouTube Support (yt-dlp) is not installed."},
        {YTDLPInfo::Source::systemPackage,
         "This copy of yt-dlp is managed by the system's package manager. Update it with sudo apt install "
         "--only-upgrade yt-dlp in a terminal."},
        {YTDLPInfo::Source::other,
         "This copy of yt-dlp was installed outside Velmorant Vazaro and the system's package manager. Update it "
         "the way you installed it."},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty status, so a message left by the case before cannot
        // satisfy the check.
        support.set(YouTubeSupportStatus{});
        if (c.source) support.mutate([&](YouTubeSupportStatus& status) { status.info = toolInfo(*c.source); });
        model->updateSupport();
        EXPECT_EQ(support().message, c.message);
        EXPECT_FALSE(support().isBusy);
    }
    // Drained before counting, so that an update which only posted something would have had its
    // chance to show.
    main.drain();
    EXPECT_EQ(tool->updates.load(), 0);
}

TEST_F(YouTubeModelTest, UpdateRunsTheAppCopyThenShowsWhatIsFoundAgainOrWhyItFailed) {
    support.mutate([&](YouTubeSupportStatus& status) { status.info = toolInfo(YTDLPInfo::Source::appManaged); });
    // The update itself returns no tool information, so the new version has to come from looking
    // for the tool again: the status starts at 2025.01.01 and ends at 2025.02.02.
    tool->found = toolInfo(YTDLPInfo::Source::appManaged, "2025.02.02");
    model->updateSupport();
    EXPECT_TRUE(support().isBusy);
    EXPECT_EQ(support().message, "Updating yt-dlp…");
    EXPECT_EQ(support().progress, std::nullopt);
    tool->release();
    ASSERT_TRUE(until([&] { return !support().isBusy; }));
    EXPECT_EQ(support().info, tool->found);
    EXPECT_EQ(support().message, "Up to date: yt-dlp 2025.02.02 · Installed by Velmorant Vazaro.");

    const YTDLPError failure = YTDLPError::failed(1, "ERROR: no route to host\n");
    // The tool stays released from the first half, so this second update runs straight through to
    // its failure. The version found after the first one stays published.
    tool->failure = std::make_exception_ptr(failure);
    model->updateSupport();
    ASSERT_TRUE(until([&] { return !support().isBusy; }));
    EXPECT_EQ(support().message, failure.message());
    EXPECT_EQ(support().info, tool->found);
    EXPECT_EQ(tool->updates.load(), 2);
}

// ---- Starting an import.

TEST_F(YouTubeModelTest, LinksAreTrimmedAndCompletedOrRefusedWithoutADownload) {
    struct Case {
        std::string typed;
        std::string url;
        bool downloads;
    };
    const std::vector<Case> cases{
        {"  youtu.be/abc123  ", "https://youtu.be/abc123", true},
        {"\nhttps://www.youtube.com/watch?v=x\r\n", "https://www.youtube.com/watch?v=x", true},
        {"www.youtube.com/watch?v=y", "https://www.youtube.com/watch?v=y", true},
        {"not a link", "not a link", false},
        {"https://vimeo.com/1", "https://vimeo.com/1", false},
        {"  ", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Serves as the index of the download that this case may start; refused links leave the
        // count unchanged.
        const size_t before = downloads->count();
        model->startImport(c.typed, std::nullopt, false);
        ASSERT_TRUE(import());
        EXPECT_EQ(job().url, c.url);
        EXPECT_EQ(job().fraction, 0);
        EXPECT_FALSE(job().asInput);
        if (c.downloads) {
            EXPECT_EQ(job().phase, "Starting…");
            EXPECT_EQ(job().failure, std::nullopt);
            const auto download = downloads->at(before);
            ASSERT_TRUE(download);
            EXPECT_EQ(download->url, c.url);
            EXPECT_EQ(download->into, folder.path() / "Downloads");
        } else {
            EXPECT_EQ(job().phase, "");
            EXPECT_EQ(job().failure, notYouTubeText);
            EXPECT_FALSE(job().isRunning());
        }
        // Drops the job, running or refused. A download still running would make the next start be
        // refused.
        model->clearImport();
    }
    main.drain();
    // Three of the six links are accepted. The total would show a download that a refused link had
    // started unnoticed.
    EXPECT_EQ(downloads->count(), 3u);
}

TEST_F(YouTubeModelTest, AStartWhileAnImportRunsIsRefusedAndTheRunningOneGoesOn) {
    struct Case {
        const char* name;
        bool adding;
        std::string link;
        bool asInput;
    };
    // The running import is checked before the new link is. Even "no link" therefore gets the
    // alert about the running video and not the text about YouTube links, and the running job's
    // failure stays empty.
    const std::vector<Case> cases{
        {"another link while downloading", false, "youtu.be/second", false},
        {"the same link as an input while downloading", false, videoLink, true},
        {"no link while downloading", false, "no link", false},
        {"another link while adding", true, "youtu.be/second", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.alerts.clear();
        const size_t index = downloads->count();
        if (c.adding) {
            downloadUntilAdding(false, "Running" + std::to_string(index) + ".mp4");
        } else {
            model->startImport(videoLink, std::nullopt, false);
            downloads->at(index)->progress(0.4, "Downloading video… 40%");
            main.drain();
        }
        const auto running = downloads->at(index);
        // Kept for two reasons: comparing it afterwards shows that the running task was not
        // replaced, and it can still be waited for once the job has been dropped.
        const auto task = model->importTask();
        const YouTubeImportJob before = job();

        test::LogCapture log;
        model->startImport(c.link, std::nullopt, c.asInput);
        main.drain();
        EXPECT_FALSE(running->stop.stop_requested());
        EXPECT_EQ(model->importTask(), task);
        EXPECT_EQ(job(), before);
        EXPECT_EQ(downloads->count(), index + 1);
        ASSERT_EQ(host.alerts.size(), 1u);
        EXPECT_EQ(host.alerts[0].severity, OperatorAlert::Severity::warning);
        EXPECT_EQ(host.alerts[0].title, "A YouTube video is still being added");
        EXPECT_TRUE(log.contains("Add from YouTube refused: another video is still being added"));

        // The running download still reports and still ends as its own.
        if (!c.adding) {
            running->progress(0.6, "Downloading video… 60%");
            main.drain();
            EXPECT_EQ(job().fraction, 0.6);
            EXPECT_EQ(job().id, before.id);
        }
        // While downloading, the cancel already drops the job and the clear finds nothing. While
        // adding, neither has an effect, so the case has to be ended by an answer below.
        model->cancelImport();
        model->clearImport();
        if (c.adding) {
            // Adding cannot be cancelled; it ends with Media's answer.
            host.answer(added(host.addAsset("Clip", host.imports.back().file)));
            ASSERT_TRUE(until([&] { return !job().isRunning(); }));
            model->clearImport();
        }
        // Waits for the old work to end before the next case, whose download index and alerts must
        // not mix with it.
        ASSERT_TRUE(until([&] { return task->hasEnded(); }));
    }
}

TEST_F(YouTubeModelTest, AStartAfterTheImportEndedTakesTheNewLink) {
    model->startImport(videoLink, std::nullopt, false);
    downloads->fail(0, std::make_exception_ptr(YouTubeImportFailure::downloadFailed("HTTP 500")));
    ASSERT_TRUE(until([&] { return job().failure.has_value(); }));

    // No clear is needed in between: a failed job no longer runs, so the new one simply takes its
    // place.
    model->startImport("youtu.be/second", std::nullopt, false);
    EXPECT_EQ(job().url, "https://youtu.be/second");
    EXPECT_EQ(job().failure, std::nullopt);
    ASSERT_TRUE(downloads->at(1));
    EXPECT_TRUE(host.alerts.empty());
}

TEST_F(YouTubeModelTest, AnInputImportIsRefusedAtOnceWhenTheSwitcherIsFull) {
    host.inputCount = 8;
    EXPECT_EQ(model->inputRefusal(), fullText);
    model->startImport(videoLink, std::nullopt, true);
    // The refusal becomes the failure of a new job, unlike a start during a running import, which
    // only posts an alert. No download is started for it, as the count of one further down shows.
    EXPECT_EQ(job().failure, fullText);
    EXPECT_TRUE(job().asInput);
    EXPECT_EQ(job().phase, "");
    // Into Media the switcher does not matter.
    model->startImport(videoLink, std::nullopt, false);
    EXPECT_EQ(job().failure, std::nullopt);
    ASSERT_TRUE(downloads->at(0));
    EXPECT_EQ(downloads->count(), 1u);

    // The limit itself is checked from both sides: 8 inputs refuse, 7 still leave room for one.
    host.inputCount = 7;
    EXPECT_EQ(model->inputRefusal(), std::nullopt);
}

// ---- Progress and late results.

TEST_F(YouTubeModelTest, ProgressOnlyRisesAndOnlyReachesTheCurrentRunningJob) {
    model->startImport(videoLink, std::nullopt, false);
    const auto first = downloads->at(0);
    struct Step {
        double fraction;
        std::string phase;
        double expected;
    };
    // The fraction is capped at 1 and does not go back: after 0.4, a report of 0.2 leaves 0.4,
    // NaN, infinity and -1 are ignored, and 1.3 becomes 1. The phase text is taken each time, even
    // when its fraction is not.
    const std::vector<Step> steps{
        {0.4, "Downloading video… 40%", 0.4},
        {0.2, "Downloading audio… 5%", 0.4},
        {std::numeric_limits<double>::quiet_NaN(), "A", 0.4},
        {std::numeric_limits<double>::infinity(), "B", 0.4},
        {-1, "C", 0.4},
        {1.3, "Combining video and audio…", 1.0},
    };
    for (const auto& step : steps) {
        first->progress(step.fraction, step.phase);
        main.drain();
        EXPECT_EQ(job().fraction, step.expected) << step.phase;
        EXPECT_EQ(job().phase, step.phase);
    }

    // A cancelled job's progress is dropped.
    model->cancelImport();
    model->startImport(videoLink, std::nullopt, false);
    const auto second = downloads->at(1);
    // The first download's callback can still be called after its job was cancelled. The report
    // must be matched to its own job; otherwise the new one would jump from 0 to 0.9.
    first->progress(0.9, "old");
    main.drain();
    EXPECT_EQ(job().fraction, 0);
    EXPECT_EQ(job().phase, "Starting…");

    // Progress that arrives after a failure does not revive it.
    second->progress(0.3, "Downloading video… 30%");
    downloads->fail(1, std::make_exception_ptr(YouTubeImportFailure::downloadFailed("the connection was reset")));
    ASSERT_TRUE(until([&] { return job().failure.has_value(); }));
    const YouTubeImportJob failed = job();
    second->progress(0.95, "late");
    // The failed job keeps its last values, 0.3 and its phase, so the operator sees how far it
    // came. The late 0.95 changes neither.
    main.drain();
    EXPECT_EQ(job(), failed);
    EXPECT_EQ(failed.fraction, 0.3);
    EXPECT_EQ(failed.phase, "Downloading video… 30%");
}

TEST_F(YouTubeModelTest, ACancelledDownloadsLateFileAndFailureLeaveTheNextJobAlone) {
    // Has to be set before the first start, since a download copies the flag then. Both downloads
    // now run on after their cancellation until the test ends them.
    downloads->honoursStop = false;
    model->startImport(videoLink, std::nullopt, false);
    const auto first = downloads->at(0);
    const auto firstTask = model->importTask();
    model->cancelImport();
    EXPECT_TRUE(first->stop.stop_requested());
    model->startImport("youtu.be/second", std::nullopt, false);
    const auto second = downloads->at(1);
    const YouTubeImportJob current = job();

    // The first download finishes all the same: its file goes, the new job is untouched.
    const auto late = savedFile("First.mp4");
    downloads->finish(0, late);
    // Once the task has ended its clean-up is done too, so the check that the file is gone does
    // not race with the work thread.
    ASSERT_TRUE(until([&] { return firstTask->hasEnded(); }));
    EXPECT_FALSE(std::filesystem::exists(late));
    EXPECT_EQ(job(), current);
    // The late file must not be offered to Media either, or a cancelled video would still turn up
    // there.
    EXPECT_TRUE(host.imports.empty());

    // The second fails after it was cancelled and a third started: the third job is untouched.
    const auto secondTask = model->importTask();
    model->cancelImport();
    model->startImport("youtu.be/third", std::nullopt, false);
    const YouTubeImportJob third = job();
    downloads->fail(1, std::make_exception_ptr(YouTubeImportFailure::downloadFailed("HTTP 500")));
    ASSERT_TRUE(until([&] { return secondTask->hasEnded(); }));
    EXPECT_EQ(job(), third);
}

TEST_F(YouTubeModelTest, AFailedDownloadShowsWhyAndTellsALiveStreamApart) {
    struct Case {
        YouTubeImportFailure failure;
        bool live;
    };
    const std::vector<Case> cases{
        {YouTubeImportFailure::downloadFailed("the connection was reset"), false},
        {YouTubeImportFailure::liveStream(), true},
    };
    // Each round starts exactly one download, so `i` is also its index. The failed job of the
    // round before does not block the next start.
    for (size_t i = 0; i < cases.size(); ++i) {
        test::LogCapture log;
        model->startImport(videoLink, std::nullopt, false);
        downloads->at(i)->progress(0.25, "Downloading video… 25%");
        main.drain();
        downloads->fail(i, std::make_exception_ptr(cases[i].failure));
        ASSERT_TRUE(until([&] { return job().failure.has_value(); }));
        EXPECT_EQ(job().failure, cases[i].failure.message());
        // The live stream is marked by a flag of its own next to the text, so no one has to
        // compare messages to recognise it.
        EXPECT_EQ(job().isLiveStream, cases[i].live);
        EXPECT_EQ(job().fraction, 0.25);
        EXPECT_EQ(job().phase, "Downloading video… 25%");
        EXPECT_TRUE(log.contains("Add from YouTube failed: " + cases[i].failure.message()));
    }
}

// ---- Adding to Media.

TEST_F(YouTubeModelTest, TheDownloadIsAddedIntoTheChosenFolderAndCannotBeCancelledMeanwhile) {
    // This is a folder inside the media library, known by its id. It is separate from the folder
    // on disk that the file is downloaded to, and has to reach the host unchanged.
    const Uuid mediaFolder = Uuid::random();
    model->startImport(videoLink, mediaFolder, false);
    const auto file = savedFile("Clip.mp4");
    downloads->finish(0, file);
    ASSERT_TRUE(until([&] { return job().isAdding; }));
    EXPECT_EQ(job().phase, "Adding to Media…");
    ASSERT_EQ(host.imports.size(), 1u);
    EXPECT_EQ(host.imports[0].file, file);
    EXPECT_EQ(host.imports[0].into, mediaFolder);

    const YouTubeImportJob adding = job();
    // From here on Media has the file, so cancel and clear leave the job as it is instead of
    // dropping it or removing the file.
    model->cancelImport();
    model->clearImport();
    EXPECT_EQ(import(), adding);
    std::vector<int> quits;
    // The quit does not wait for the adding step: its completion has already run when the call
    // returns, without a drain or a step of the clock.
    model->stopImportForQuit(4, [&] { quits.push_back(1); });
    EXPECT_EQ(quits.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(YouTubeModelTest, IntoMediaCuesInPreviewOnlyWhenTheDeckIsFree) {
    struct Case {
        std::string name;
        std::optional<Uuid> previewCue;
        bool pendingSource;
        bool parked;
        bool cueFails;
        bool namedInLibrary;
        // Expected:
        bool cueAsked;
        bool cued;
        std::string alertTitle;
    };
    const Uuid elsewhere = Uuid::random();
    // The cue is asked for only when Preview is empty, no source is waiting and the deck is
    // parked; each of the three blocks it on its own. In "preview in use" the existing cue stays
    // and an alert tells where the video went. In "cue fails" the cue is asked for, but the job
    // does not claim it and no alert is posted.
    const std::vector<Case> cases{
        {"free", std::nullopt, false, true, false, true, true, true, ""},
        {"cue fails", std::nullopt, false, true, true, true, true, false, ""},
        {"preview in use", elsewhere, false, true, false, true, false, false, "Downloaded Clip"},
        {"take waiting", std::nullopt, true, true, false, true, false, false, "Downloaded Clip"},
        {"deck busy", std::nullopt, false, false, false, true, false, false, "Downloaded Clip"},
        {"no name", std::nullopt, false, false, false, false, false, false, "Downloaded The video"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.previewCue = c.previewCue;
        host.pendingSource = c.pendingSource;
        host.parked = c.parked;
        host.cueFails = c.cueFails;
        host.cueRequests.clear();
        host.alerts.clear();
        const auto file = downloadUntilAdding(false);
        const MediaAsset asset = host.addAsset("Clip", file);
        // Erased after the asset was created, so its id is still valid in the report while its
        // name can no longer be looked up. The alert then says "The video".
        if (!c.namedInLibrary) host.library.erase(asset.id);
        host.answer(added(asset));
        ASSERT_TRUE(until([&] { return !job().isRunning(); }));
        EXPECT_EQ(job().finishedAssetID, asset.id);
        EXPECT_EQ(job().fraction, 1);
        EXPECT_EQ(job().phase, "Added to Media");
        EXPECT_EQ(job().failure, std::nullopt);
        EXPECT_EQ(job().cuedInPreview, c.cued);
        EXPECT_EQ(host.cueRequests, c.cueAsked ? std::vector<Uuid>{asset.id} : std::vector<Uuid>{});
        if (c.alertTitle.empty()) {
            EXPECT_TRUE(host.alerts.empty());
            EXPECT_EQ(host.previewCue, c.cueFails ? std::nullopt : std::optional<Uuid>(asset.id));
        } else {
            ASSERT_EQ(host.alerts.size(), 1u);
            EXPECT_EQ(host.alerts[0].title, c.alertTitle);
            EXPECT_EQ(host.alerts[0].detail, keptDetail);
            EXPECT_EQ(host.alerts[0].severity, OperatorAlert::Severity::info);
            EXPECT_EQ(host.previewCue, c.previewCue);
        }
        // Every case uses Clip.mp4, so an asset left over from this one would match the next
        // case's file by its path.
        host.library.clear();
        std::filesystem::remove(file);
    }
}

TEST_F(YouTubeModelTest, AVideoTheLibraryAlreadyHoldsCountsAsAddedAndNothingAddedFails) {
    const auto file = downloadUntilAdding(false);
    const MediaAsset existing = host.addAsset("Clip", file);
    MediaImportReport duplicate;
    // `added` stays empty on purpose. Success is judged by the asset being in the library, so
    // importing the same video twice is not a failure.
    duplicate.inLibrary = {existing.id};
    duplicate.summary = "Clip is already in Media.";
    host.answer(duplicate);
    ASSERT_TRUE(until([&] { return !job().isRunning(); }));
    EXPECT_EQ(job().finishedAssetID, existing.id);
    EXPECT_EQ(job().failure, std::nullopt);

    host.library.clear();
    downloadUntilAdding(false, "Other.mp4");
    // With both lists empty there is no asset to finish with, and the report's summary becomes the
    // job's failure text.
    MediaImportReport nothing;
    nothing.summary = "Nothing was added: Other.mp4 can't be opened.";
    host.answer(nothing);
    ASSERT_TRUE(until([&] { return !job().isRunning(); }));
    EXPECT_EQ(job().failure, nothing.summary);
    EXPECT_EQ(job().finishedAssetID, std::nullopt);
}

TEST_F(YouTubeModelTest, AsAnInputTheVideoGetsItsSwitcherNumber) {
    struct Case {
        std::string name;
        bool deviceSelected;
        int storedBefore;
        bool alreadyStoredAt0;
        bool refuses;
        int64_t inputCountAfter;
        bool namedInLibrary;
        // Expected:
        std::optional<int> number;
        std::string failure;
    };
    // The selected device is input 1 and the stored inputs follow from 2. With two stored, the new
    // video is third in the list and gets number 4. A video already at stored position 0 gets
    // number 2, although the host refuses to add it again. When it has no number, the text depends
    // on the count: 8 inputs gives the "full" reason, fewer gives the hint to add it by hand.
    const std::vector<Case> cases{
        {"becomes input 1", false, 0, false, false, 1, true, 1, ""},
        {"appended after two", true, 2, false, false, 4, true, 4, ""},
        {"already the first stored", true, 1, true, true, 3, true, 2, ""},
        {"switcher full", true, 7, false, true, 8, true, std::nullopt,
         std::string("Clip is in Media, but the switcher couldn't take it: ") + fullText},
        {"switcher refuses with room", true, 0, false, true, 1, false, std::nullopt,
         "YouTube video is in Media, but the switcher couldn't take it: add it from Add Input › Media."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.selectedDeviceID.set(c.deviceSelected ? std::optional<CaptureDeviceID>(
                                                             CaptureDeviceID{CaptureManufacturer::mock, "camera"})
                                                       : std::nullopt);
        std::vector<SwitcherInputSetting> stored;
        for (int i = 0; i < c.storedBefore; ++i)
            stored.push_back(storedInput({CaptureManufacturer::mock, "other " + std::to_string(i)}));
        // Kept at 1 for the start, because an input import is refused at once when the switcher is
        // full. The case's own count is set only after the download, as if the switcher had filled
        // up meanwhile.
        host.inputCount = 1;
        host.refusesInputs = c.refuses;
        host.inputRequests.clear();

        const auto file = downloadUntilAdding(true);
        const MediaAsset asset = host.addAsset("Clip", file);
        // Possible only now, since the stored input needs the id of the asset that was just
        // created.
        if (c.alreadyStoredAt0) stored[0] = storedInput(mediaInputDeviceID(asset.id));
        settings.switcherInputs.set(stored);
        if (!c.namedInLibrary) host.library.erase(asset.id);
        host.inputCount = c.inputCountAfter;
        host.answer(added(asset));
        ASSERT_TRUE(until([&] { return !job().isRunning(); }));

        // The host is asked once in every case, even when the video is an input already. It is the
        // host that refuses, and the model then looks for the video among the inputs.
        ASSERT_EQ(host.inputRequests.size(), 1u);
        EXPECT_EQ(host.inputRequests[0].first, asset.id);
        EXPECT_EQ(host.inputRequests[0].second, c.namedInLibrary ? "Clip" : "YouTube video");
        EXPECT_EQ(job().inputNumber, c.number);
        if (c.number) {
            EXPECT_EQ(job().finishedAssetID, asset.id);
            EXPECT_EQ(job().fraction, 1);
            EXPECT_EQ(job().phase, "Added as input " + std::to_string(*c.number));
            EXPECT_EQ(job().failure, std::nullopt);
        } else {
            EXPECT_EQ(job().failure, c.failure);
            // The video is in Media, yet the job gives no finished asset, because what was asked
            // for was an input.
            EXPECT_EQ(job().finishedAssetID, std::nullopt);
        }
        // An import meant for the switcher leaves Preview alone, although the deck is free in all
        // these cases.
        EXPECT_TRUE(host.cueRequests.empty());
        host.library.clear();
        std::filesystem::remove(file);
    }
}

// ---- Cancel, clear and quit.

TEST_F(YouTubeModelTest, CancelAndClearDropTheJobAndStopItsDownload) {
    model->startImport(videoLink, std::nullopt, false);
    const auto first = downloads->at(0);
    model->cancelImport();
    // Checked without a drain: the job and its task are gone when the call returns, even though
    // the download's thread may still be winding down.
    EXPECT_EQ(import(), std::nullopt);
    EXPECT_EQ(model->importTask(), nullptr);
    EXPECT_TRUE(first->stop.stop_requested());

    model->startImport(videoLink, std::nullopt, false);
    const auto second = downloads->at(1);
    model->clearImport();
    EXPECT_EQ(import(), std::nullopt);
    EXPECT_TRUE(second->stop.stop_requested());

    // A failed job and a finished one are cleared.
    model->startImport("no link", std::nullopt, false);
    model->clearImport();
    EXPECT_EQ(import(), std::nullopt);
    const auto file = downloadUntilAdding(false);
    host.answer(added(host.addAsset("Clip", file)));
    ASSERT_TRUE(until([&] { return !job().isRunning(); }));
    model->clearImport();
    EXPECT_EQ(import(), std::nullopt);
    EXPECT_EQ(model->importTask(), nullptr);
}

TEST_F(YouTubeModelTest, QuitDuringADownloadCompletesOnceWhenTheTaskEnds) {
    test::LogCapture log;
    model->startImport(videoLink, std::nullopt, false);
    const auto first = downloads->at(0);
    const YouTubeImportJob running = job();
    int completions = 0;
    // The download honours the stop, so the task ends well inside the limit of 4 and the manual
    // clock does not have to move for the completion to come.
    model->stopImportForQuit(4, [&] { ++completions; });
    EXPECT_TRUE(first->stop.stop_requested());
    EXPECT_TRUE(log.contains("Quit: cancelling the Add from YouTube download"));
    ASSERT_TRUE(until([&] { return completions > 0; }));
    // Moves the clock past the limit of 4. A timer left armed would fire now and complete the quit
    // a second time.
    timers.advance(5);
    main.drain();
    EXPECT_EQ(completions, 1);
    // A quit stops the download but leaves the job as it was, whereas a cancel removes it.
    EXPECT_EQ(job(), running);
}

TEST_F(YouTubeModelTest, QuitDuringADownloadCompletesOnceAfterTheTimeout) {
    downloads->honoursStop = false;
    model->startImport(videoLink, std::nullopt, false);
    const auto first = downloads->at(0);
    const auto task = model->importTask();
    int completions = 0;
    model->stopImportForQuit(4, [&] { ++completions; });
    // Just short of the limit of 4; the next step brings the clock to 4.1. The download ignores
    // the stop, so only the timer can complete the quit.
    timers.advance(3.9);
    main.drain();
    EXPECT_EQ(completions, 0);
    timers.advance(0.2);
    EXPECT_EQ(completions, 1);

    const auto late = savedFile("Late.mp4");
    downloads->finish(0, late);
    // The task ends after the quit was already completed by the timer. It must not complete it
    // again, but its file is still removed.
    ASSERT_TRUE(until([&] { return task->hasEnded(); }));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(std::filesystem::exists(late));
}

TEST_F(YouTubeModelTest, QuitWithNothingToStopCompletesAtOnce) {
    int completions = 0;
    model->stopImportForQuit(4, [&] { ++completions; });
    EXPECT_EQ(completions, 1);
    model->startImport("no link", std::nullopt, false);
    // A refused link leaves a job behind, but nothing of it runs, so the quit treats it like no
    // import at all.
    model->stopImportForQuit(4, [&] { ++completions; });
    EXPECT_EQ(completions, 2);
    // Completing at once must not leave a timeout behind in the scheduler.
    EXPECT_EQ(timers.pending(), 0u);
}

TEST_F(YouTubeModelTest, ResultsThatArriveAfterTheModelWentReachNothing) {
    model->startImport(videoLink, std::nullopt, false);
    const auto first = downloads->at(0);
    // Posted but not drained, so this report is still queued when the model is destroyed. The next
    // one is made after that, through a callback that outlives the model. Both have to be dropped
    // when the queue runs.
    first->progress(0.5, "Downloading video… 50%");
    model.reset();
    first->progress(0.6, "Downloading video… 60%");
    main.drain();
    // The field belongs to the fixture and still holds the job as it started, so a report that got
    // through would show as 0.5 or 0.6.
    EXPECT_EQ(job().fraction, 0);
    EXPECT_EQ(job().phase, "Starting…");
}

}  // namespace
}  // namespace velmorant
