#pragma once
// YouTube support on the model: whether yt-dlp is found and the install or update of the
// application's own copy, and the one YouTube import that downloads a video into the media
// downloads folder, adds it to Media and cues it in Preview or adds it as a switcher input.
//
// Main thread only. The slow work (locating, installing, downloading) runs on threads of its
// own that publish through `MainExecutor` posts; a post finds the model through a weak token and
// does nothing once it is gone. Late results of an import are matched to the job by its id, so
// a cancelled, cleared or replaced import never writes to the job shown now.
#include <atomic>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "app/ModelProperty.h"
#include "app/OperatorAlert.h"
#include "app/YouTubeImportJob.h"
#include "base/MainExecutor.h"
#include "base/MainScheduler.h"
#include "base/Uuid.h"
#include "media/MediaAsset.h"
#include "media/MediaImport.h"
#include "youtube/YTDLPInfo.h"

namespace velmorant {

class AppSettings;

class YTDLP;
struct YouTubeImporterOptions;

/// Whether yt-dlp was found, and the state of an install or update of the application's copy.
struct YouTubeSupportStatus {
    std::optional<YTDLPInfo> info;
    /// An install or an update runs.
    bool isBusy = false;
    /// 0 … 1 of the install's download; none while no install runs.
    std::optional<double> progress;
    /// The last outcome of an install or update, for the operator.
    std::optional<std::string> message;
    /// A search or an install has completed at least once.
    bool hasChecked = false;
    std::optional<std::filesystem::path> jsRuntime;

    bool operator==(const YouTubeSupportStatus&) const = default;
};

/// Holds one action and runs it at most once, whichever of its callers fires first.
class QuitOnce {
public:
    explicit QuitOnce(std::function<void()> action) : action_(std::move(action)) {}
    void fire() {
        auto action = std::move(action_);
        action_ = nullptr;
        if (action) action();
    }

private:
    std::function<void()> action_;
};

/// The yt-dlp tool as the support status uses it. Every call blocks: never on the main thread.
class YouTubeSupportTool {
public:
    virtual ~YouTubeSupportTool() = default;
    virtual std::optional<YTDLPInfo> locate() = 0;
    virtual std::optional<std::filesystem::path> locateJSRuntime() = 0;
    /// Forgets the last search, so that the next one probes again.
    virtual void clearCache() = 0;
    virtual YTDLPInfo installAppManaged(const std::function<void(double)>& progress, std::stop_token stop) = 0;
    virtual void updateAppManaged(std::stop_token stop) = 0;
};

/// One video download into a folder (blocking; the saved file, or it throws).
class YouTubeVideoSource {
public:
    /// A fraction from 0 to 1 and a short text; called from any thread.
    using Progress = std::function<void(double fraction, const std::string& text)>;
    virtual ~YouTubeVideoSource() = default;
    virtual std::filesystem::path importVideo(const std::string& url, const std::filesystem::path& into,
                                              const Progress& progress, std::stop_token stop) = 0;
};

/// The real tool and importer over one `YTDLP`.
std::shared_ptr<YouTubeSupportTool> makeYouTubeSupportTool(std::shared_ptr<YTDLP> tool);
std::unique_ptr<YouTubeVideoSource> makeYouTubeVideoSource(std::shared_ptr<YTDLP> tool);
std::unique_ptr<YouTubeVideoSource> makeYouTubeVideoSource(std::shared_ptr<YTDLP> tool,
                                                           const YouTubeImporterOptions& options);

/// What the import needs of the rest of the model.
class YouTubeModelHost {
public:
    virtual ~YouTubeModelHost() = default;
    /// Adds one file to Media (no playlist, no announcement); `completion` runs exactly once,
    /// later, on the main thread.
    virtual void importMedia(const std::filesystem::path& file, std::optional<Uuid> into,
                             std::function<void(MediaImportReport)> completion) = 0;
    /// The library's asset whose file this is.
    virtual std::optional<MediaAsset> asset(const std::filesystem::path& forFile) = 0;
    /// The name of a library asset; none when the library does not have it.
    virtual std::optional<std::string> assetName(const Uuid& id) = 0;
    virtual int64_t switcherInputCount() = 0;
    /// Makes the asset a media input of the switcher (input 1 when no device is selected);
    /// refuses with an alert of its own.
    virtual void addSwitcherMediaInput(const Uuid& assetID, const std::string& name) = 0;
    /// The asset cued in Preview, if any.
    virtual std::optional<Uuid> mediaPreviewCueAsset() = 0;
    /// A Program source waits for the operator's confirmation.
    virtual bool programSourcePending() = 0;
    virtual bool deckIsParked() = 0;
    /// Cues the asset (no playlist, item 0) in Preview.
    virtual void cueMediaInPreview(const Uuid& assetID) = 0;
    virtual void postAlert(OperatorAlert alert) = 0;
};

/// The running import: its stop source, and whether it has ended. It stays with the model
/// after it ended until the next start, cancel or clear.
class YouTubeImportTask {
public:
    void cancel() { stop_.request_stop(); }
    bool isCancelled() const { return stop_.stop_requested(); }
    bool hasEnded() const { return ended_; }
    /// Runs `action` on the main thread when the task ends (at once when it has).
    void whenEnded(std::function<void()> action);

private:
    friend class YouTubeModel;
    void end();

    std::stop_source stop_;
    bool ended_ = false;
    std::vector<std::function<void()>> endActions_;
};

class YouTubeModel {
public:
    /// The model's observed fields, owned by the application model.
    struct Fields {
        ModelProperty<YouTubeSupportStatus>& support;
        ModelProperty<std::optional<YouTubeImportJob>>& import;
    };
    struct Environment {
        std::shared_ptr<YouTubeSupportTool> tool;
        /// A new importer for every start.
        std::function<std::unique_ptr<YouTubeVideoSource>()> makeImporter;
        MainExecutor* mainExecutor = nullptr;
        /// Times the quit's wait.
        MainScheduler* scheduler = nullptr;
    };

    YouTubeModel(Fields fields, YouTubeModelHost& host, AppSettings& settings, Environment environment);
    /// Asks every running thread to stop and waits for them.
    ~YouTubeModel();
    YouTubeModel(const YouTubeModel&) = delete;
    YouTubeModel& operator=(const YouTubeModel&) = delete;

    void refreshSupport();
    void installSupport();
    void updateSupport();

    /// "The switcher is full (8 inputs). Remove one first." once the switcher holds 8 inputs.
    std::optional<std::string> inputRefusal();

    void startImport(const std::string& link, std::optional<Uuid> into, bool asSwitcherInput);
    void cancelImport();
    void clearImport();
    /// Cancels a download and runs `completion` on the main thread once, when the import task
    /// has ended or `timeout` seconds have passed, whichever is first; at once when nothing
    /// downloads (adding to Media, finished, failed, no job).
    void stopImportForQuit(double timeout, std::function<void()> completion);

    const std::shared_ptr<YouTubeImportTask>& importTask() const { return importTask_; }

private:
    using Token = std::weak_ptr<YouTubeModel*>;
    /// Runs `work` on a thread of its own; `work` must not touch the model except by posting.
    void spawn(std::function<void(std::stop_token)> work);
    /// Posts `work` to the main thread, where it runs only while the model lives.
    static void post(MainExecutor* main, Token token, std::function<void(YouTubeModel&)> work);
    void downloadEnded(const Uuid& id, const std::shared_ptr<YouTubeImportTask>& task,
                       std::optional<std::filesystem::path> file, std::exception_ptr error,
                       std::optional<Uuid> into);
    void mediaImported(const Uuid& id, const std::filesystem::path& file, MediaImportReport report);
    std::optional<int> inputNumber(const Uuid& assetID) const;
    bool jobHasID(const Uuid& id) const;

    Fields fields_;
    YouTubeModelHost& host_;
    AppSettings& settings_;
    Environment environment_;
    std::shared_ptr<YouTubeImportTask> importTask_;
    std::vector<std::unique_ptr<ScheduledWork>> quitTimers_;
    std::shared_ptr<YouTubeModel*> alive_;
    struct Worker {
        std::shared_ptr<std::atomic<bool>> done;
        std::jthread thread;
    };
    // Last: stopped and joined first, after the token was cleared.
    std::list<Worker> workers_;
};

}  // namespace velmorant
