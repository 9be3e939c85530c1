#include "app/YouTubeModel.h"

#include <algorithm>
#include <cmath>

#include "app/SwitcherInputs.h"
#include "base/Cancellation.h"
#include "base/MainExecutor.h"
#include "base/MainScheduler.h"
#include "base/TrimmedText.h"
#include "diagnostics/AppLog.h"
#include "settings/AppSettings.h"
#include "youtube/YTDLP.h"
#include "youtube/YouTubeImporter.h"
#include "youtube/YouTubeLiveResolver.h"

namespace velmorant {

namespace {

class RealSupportTool final : public YouTubeSupportTool {
public:
    explicit RealSupportTool(std::shared_ptr<YTDLP> tool) : tool_(std::move(tool)) {}
    std::optional<YTDLPInfo> locate() override { return tool_->locate(); }
    std::optional<std::filesystem::path> locateJSRuntime() override { return tool_->locateJSRuntime(); }
    void clearCache() override { tool_->clearCache(); }
    YTDLPInfo installAppManaged(const std::function<void(double)>& progress, std::stop_token stop) override {
        return tool_->installAppManaged(progress, std::move(stop));
    }
    void updateAppManaged(std::stop_token stop) override { tool_->updateAppManaged(std::move(stop)); }

private:
    std::shared_ptr<YTDLP> tool_;
};

class RealVideoSource final : public YouTubeVideoSource {
public:
    RealVideoSource(std::shared_ptr<YTDLP> tool, YouTubeImporter::Options options)
        : importer_(std::move(tool), std::move(options)) {}
    std::filesystem::path importVideo(const std::string& url, const std::filesystem::path& into,
                                      const Progress& progress, std::stop_token stop) override {
        return importer_.importVideo(url, into, progress, std::move(stop));
    }

private:
    YouTubeImporter importer_;
};

/// The operator's text of a failure.
std::string describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Something went wrong.";
    }
}

bool isCancellation(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const CancellationError&) {
        return true;
    } catch (...) {
        return false;
    }
}

bool isLiveStreamFailure(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const YouTubeImportFailure& failure) {
        return failure.kind() == YouTubeImportFailure::Kind::liveStream;
    } catch (...) {
        return false;
    }
}

constexpr const char* previewKeptDetail =
    "It is in Media. Preview keeps what you set up; cue the video from Media when you want it.";
constexpr const char* busyTitle = "A YouTube video is still being added";
constexpr const char* busyDetail =
    "The link was not taken. Wait until the running download is done, or cancel it, then add the next one.";

}  // namespace

std::shared_ptr<YouTubeSupportTool> makeYouTubeSupportTool(std::shared_ptr<YTDLP> tool) {
    return std::make_shared<RealSupportTool>(std::move(tool));
}

std::unique_ptr<YouTubeVideoSource> makeYouTubeVideoSource(std::shared_ptr<YTDLP> tool) {
    return std::make_unique<RealVideoSource>(std::move(tool), YouTubeImporter::Options{});
}

std::unique_ptr<YouTubeVideoSource> makeYouTubeVideoSource(std::shared_ptr<YTDLP> tool,
                                                           const YouTubeImporterOptions& options) {
    return std::make_unique<RealVideoSource>(std::move(tool), options);
}

// ---- The import task's handle.

void YouTubeImportTask::whenEnded(std::function<void()> action) {
    if (ended_) {
        action();
        return;
    }
    endActions_.push_back(std::move(action));
}

void YouTubeImportTask::end() {
    if (ended_) return;
    ended_ = true;
    auto actions = std::move(endActions_);
    endActions_.clear();
    for (auto& action : actions) action();
}

// ---- The model.

YouTubeModel::YouTubeModel(Fields fields, YouTubeModelHost& host, AppSettings& settings, Environment environment)
    : fields_(fields),
      host_(host),
      settings_(settings),
      environment_(std::move(environment)),
      alive_(std::make_shared<YouTubeModel*>(this)) {}

YouTubeModel::~YouTubeModel() {
    // Posts still queued find no model; the threads are asked to stop and are waited for.
    *alive_ = nullptr;
    alive_.reset();
    if (importTask_) importTask_->cancel();
    for (auto& worker : workers_) worker.thread.request_stop();
    workers_.clear();
}

void YouTubeModel::spawn(std::function<void(std::stop_token)> work) {
    // Threads that have finished are joined here, at once.
    workers_.remove_if([](const Worker& worker) { return worker.done->load(); });
    auto done = std::make_shared<std::atomic<bool>>(false);
    workers_.push_back(Worker{done, std::jthread([work = std::move(work), done](std::stop_token stop) {
                                  work(stop);
                                  done->store(true);
                              })});
}

void YouTubeModel::post(MainExecutor* main, Token token, std::function<void(YouTubeModel&)> work) {
    main->post([token = std::move(token), work = std::move(work)] {
        auto model = token.lock();
        if (model && *model) work(**model);
    });
}

// ---- Support status.

void YouTubeModel::refreshSupport() {
    auto tool = environment_.tool;
    tool->clearCache();
    MainExecutor* main = environment_.mainExecutor;
    Token token = alive_;
    spawn([tool, main, token](std::stop_token) {
        auto info = tool->locate();
        auto runtime = tool->locateJSRuntime();
        post(main, token, [info, runtime](YouTubeModel& model) {
            model.fields_.support.mutate([&](YouTubeSupportStatus& status) {
                status.info = info;
                status.jsRuntime = runtime;
                status.hasChecked = true;
            });
            if (info && !runtime)
                AppLog::shared().warning(LogCategory::capture, [] {
                    return "YouTube Support: no JavaScript runtime (deno) found; some YouTube formats may be missing";
                });
        });
    });
}

void YouTubeModel::installSupport() {
    if (fields_.support().isBusy) return;
    fields_.support.mutate([](YouTubeSupportStatus& status) {
        status.isBusy = true;
        status.progress = 0.0;
        status.message = "Downloading yt-dlp…";
    });
    auto tool = environment_.tool;
    MainExecutor* main = environment_.mainExecutor;
    Token token = alive_;
    spawn([tool, main, token](std::stop_token stop) {
        auto progress = [main, token](double fraction) {
            if (!std::isfinite(fraction)) return;
            post(main, token, [fraction](YouTubeModel& model) {
                model.fields_.support.mutate([&](YouTubeSupportStatus& status) { status.progress = fraction; });
            });
        };
        std::optional<YTDLPInfo> installed;
        std::exception_ptr error;
        try {
            installed = tool->installAppManaged(progress, stop);
        } catch (...) {
            error = std::current_exception();
        }
        post(main, token, [installed, error](YouTubeModel& model) {
            model.fields_.support.mutate([&](YouTubeSupportStatus& status) {
                if (installed) {
                    status.info = installed;
                    status.message = "Installed " + installed->displayName() + ".";
                } else {
                    status.message = describe(error);
                }
                status.isBusy = false;
                status.progress = std::nullopt;
                status.hasChecked = true;
            });
        });
    });
}

void YouTubeModel::updateSupport() {
    const YouTubeSupportStatus& current = fields_.support();
    if (current.isBusy) return;
    // Only the application's own copy is updated here; the others are told how to update.
    if (!current.info || current.info->source != YTDLPInfo::Source::appManaged) {
        const std::string text = current.info ? YTDLPError::notAppManaged(current.info->source).message()
                                               : YTDLPError::notInstalled().message();
        fields_.support.mutate([&](YouTubeSupportStatus& status) { status.message = text; });
        return;
    }
    fields_.support.mutate([](YouTubeSupportStatus& status) {
        status.isBusy = true;
        status.message = "Updating yt-dlp…";
    });
    auto tool = environment_.tool;
    MainExecutor* main = environment_.mainExecutor;
    Token token = alive_;
    spawn([tool, main, token](std::stop_token stop) {
        std::optional<YTDLPInfo> found;
        std::exception_ptr error;
        try {
            tool->updateAppManaged(stop);
            found = tool->locate();
        } catch (...) {
            error = std::current_exception();
        }
        post(main, token, [found, error](YouTubeModel& model) {
            model.fields_.support.mutate([&](YouTubeSupportStatus& status) {
                if (error) {
                    status.message = describe(error);
                } else {
                    status.info = found;
                    status.message = found ? std::optional<std::string>("Up to date: " + found->displayName() + ".")
                                           : std::nullopt;
                }
                status.isBusy = false;
            });
        });
    });
}

// ---- The import.

std::optional<std::string> YouTubeModel::inputRefusal() {
    if (host_.switcherInputCount() < switcherInputLimit) return std::nullopt;
    return "The switcher is full (" + std::to_string(switcherInputLimit) + " inputs). Remove one first.";
}

bool YouTubeModel::jobHasID(const Uuid& id) const {
    const auto& job = fields_.import();
    return job && job->id == id;
}

void YouTubeModel::startImport(const std::string& link, std::optional<Uuid> into, bool asSwitcherInput) {
    // One import at a time: a second link while one downloads or is being added is turned
    // away, and the running one goes on untouched.
    if (const auto& running = fields_.import(); running && running->isRunning()) {
        AppLog::shared().notice(LogCategory::ui, [] { return "Add from YouTube refused: another video is still being added"; });
        host_.postAlert(OperatorAlert::make(OperatorAlert::Severity::warning, busyTitle, busyDetail));
        return;
    }
    // An ended task's handle goes only when the new one replaces it.
    if (importTask_) importTask_->cancel();

    const YouTubeServiceConfiguration service;
    const YouTubeLiveResolver links(nullptr, service);
    YouTubeImportJob job;
    job.url = links.linkWithScheme(trimmedText(link));
    job.id = Uuid::random();
    job.asInput = asSwitcherInput;
    if (!links.isYouTube(job.url)) {
        job.failure = YouTubeImportFailure::notYouTube(service.mainHost, service.shortLinkHost).message();
        fields_.import.set(job);
        return;
    }
    if (asSwitcherInput)
        if (auto refusal = inputRefusal()) {
            job.failure = *refusal;
            fields_.import.set(job);
            return;
        }
    job.phase = "Starting…";
    fields_.import.set(job);

    const std::filesystem::path folder = settings_.mediaDownloadsURL();
    std::shared_ptr<YouTubeVideoSource> importer = environment_.makeImporter();
    auto task = std::make_shared<YouTubeImportTask>();
    importTask_ = task;

    MainExecutor* main = environment_.mainExecutor;
    Token token = alive_;
    const Uuid id = job.id;
    YouTubeVideoSource::Progress progress = [main, token, id](double fraction, const std::string& phase) {
        post(main, token, [id, fraction, phase](YouTubeModel& model) {
            const auto& current = model.fields_.import();
            if (!current || current->id != id || !current->isRunning()) return;
            model.fields_.import.mutate([&](std::optional<YouTubeImportJob>& job) {
                // The fraction only rises; a value that is no number leaves it where it is.
                if (std::isfinite(fraction)) job->fraction = std::max(job->fraction, std::min(fraction, 1.0));
                job->phase = phase;
            });
        });
    };
    const std::string url = job.url;
    const std::stop_token stop = task->stop_.get_token();
    spawn([importer, url, folder, progress, stop, main, token, id, task, into](std::stop_token) {
        std::optional<std::filesystem::path> file;
        std::exception_ptr error;
        try {
            file = importer->importVideo(url, folder, progress, stop);
        } catch (...) {
            error = std::current_exception();
        }
        // The task ends on the main thread, also when the model has gone meanwhile.
        main->post([token, id, task, file, error, into] {
            if (auto model = token.lock(); model && *model) (*model)->downloadEnded(id, task, file, error, into);
            task->end();
        });
    });
}

void YouTubeModel::downloadEnded(const Uuid& id, const std::shared_ptr<YouTubeImportTask>& task,
                                 std::optional<std::filesystem::path> file, std::exception_ptr error,
                                 std::optional<Uuid> into) {
    if (error) {
        // A cancelled download leaves the job as whoever cancelled it left it.
        if (isCancellation(error) || !jobHasID(id)) return;
        const std::string description = describe(error);
        const bool live = isLiveStreamFailure(error);
        fields_.import.mutate([&](std::optional<YouTubeImportJob>& job) {
            job->failure = description;
            job->isLiveStream = live;
        });
        AppLog::shared().warning(LogCategory::ui, [&] { return "Add from YouTube failed: " + description; });
        return;
    }
    if (task->isCancelled() || !jobHasID(id)) {
        // Nobody wants this download any more.
        std::error_code ignored;
        std::filesystem::remove(*file, ignored);
        return;
    }
    fields_.import.mutate([](std::optional<YouTubeImportJob>& job) {
        job->isAdding = true;
        job->phase = "Adding to Media…";
    });
    Token token = alive_;
    const std::filesystem::path saved = *file;
    host_.importMedia(saved, into, [token, id, saved](MediaImportReport report) {
        if (auto model = token.lock(); model && *model) (*model)->mediaImported(id, saved, std::move(report));
    });
}

std::optional<int> YouTubeModel::inputNumber(const Uuid& assetID) const {
    const CaptureDeviceID device = mediaInputDeviceID(assetID);
    if (settings_.selectedDeviceID() == device) return 1;
    const auto& inputs = settings_.switcherInputs();
    const auto found = std::find_if(inputs.begin(), inputs.end(),
                                    [&](const SwitcherInputSetting& input) { return input.deviceID == device; });
    if (found == inputs.end()) return std::nullopt;
    return 2 + int(found - inputs.begin());
}

void YouTubeModel::mediaImported(const Uuid& id, const std::filesystem::path& file, MediaImportReport report) {
    if (!jobHasID(id)) return;
    std::optional<Uuid> assetID;
    if (!report.added.empty()) assetID = report.added.front();
    else if (auto existing = host_.asset(file)) assetID = existing->id;
    if (!assetID) {
        fields_.import.mutate([&](std::optional<YouTubeImportJob>& job) { job->failure = report.summary; });
        return;
    }

    if (fields_.import()->asInput) {
        const std::string name = host_.assetName(*assetID).value_or("YouTube video");
        host_.addSwitcherMediaInput(*assetID, name);
        const auto number = inputNumber(*assetID);
        if (!number) {
            const std::string reason = inputRefusal().value_or("add it from Add Input › Media.");
            fields_.import.mutate([&](std::optional<YouTubeImportJob>& job) {
                job->failure = name + " is in Media, but the switcher couldn't take it: " + reason;
            });
            return;
        }
        fields_.import.mutate([&](std::optional<YouTubeImportJob>& job) {
            job->finishedAssetID = assetID;
            job->inputNumber = number;
            job->fraction = 1;
            job->phase = "Added as input " + std::to_string(*number);
        });
        return;
    }

    fields_.import.mutate([&](std::optional<YouTubeImportJob>& job) {
        job->finishedAssetID = assetID;
        job->fraction = 1;
        job->phase = "Added to Media";
    });
    if (!host_.mediaPreviewCueAsset() && !host_.programSourcePending() && host_.deckIsParked()) {
        host_.cueMediaInPreview(*assetID);
        const bool cued = host_.mediaPreviewCueAsset() == assetID;
        fields_.import.mutate([&](std::optional<YouTubeImportJob>& job) { job->cuedInPreview = cued; });
        return;
    }
    host_.postAlert(OperatorAlert::make(OperatorAlert::Severity::info,
                                        "Downloaded " + host_.assetName(*assetID).value_or("The video"),
                                        previewKeptDetail));
}

void YouTubeModel::cancelImport() {
    if (const auto& job = fields_.import(); job && job->isAdding) return;
    if (importTask_) importTask_->cancel();
    importTask_.reset();
    fields_.import.set(std::nullopt);
}

void YouTubeModel::clearImport() {
    const auto& job = fields_.import();
    if (job && job->isRunning() && job->isAdding) return;
    if (job && job->isRunning() && importTask_) importTask_->cancel();
    importTask_.reset();
    fields_.import.set(std::nullopt);
}

void YouTubeModel::stopImportForQuit(double timeout, std::function<void()> completion) {
    const auto& job = fields_.import();
    if (!importTask_ || !job || !job->canCancel()) {
        if (completion) completion();
        return;
    }
    AppLog::shared().notice(LogCategory::ui, [] { return "Quit: cancelling the Add from YouTube download"; });
    importTask_->cancel();
    auto once = std::make_shared<QuitOnce>(std::move(completion));
    importTask_->whenEnded([once] { once->fire(); });
    quitTimers_.push_back(environment_.scheduler->after(timeout, [once] { once->fire(); }));
}

}  // namespace velmorant
