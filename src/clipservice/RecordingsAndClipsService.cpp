#include "clipservice/RecordingsAndClipsService.h"

#include <chrono>
#include <exception>
#include <vector>

#include "base/SerialQueue.h"
#include "clips/ClipLibrary.h"
#include "clipservice/RecordingsAndClipsSettings.h"
#include "clipservice/RecordingsScan.h"
#include "recording/RecordingEngine.h"

namespace velmorant {

using Change = RecordingsAndClipsSnapshot::Change;

std::shared_ptr<RecordingsAndClipsService> RecordingsAndClipsService::create(Environment environment) {
    std::shared_ptr<RecordingsAndClipsService> service(new RecordingsAndClipsService(std::move(environment)));
    RecordingsAndClipsService& made = *service;
    made.settingsConnections_.add(made.environment_.settings->connectClipDirectory([&made] { made.followClipFolder(); }));
    return service;
}

RecordingsAndClipsService::RecordingsAndClipsService(Environment environment)
    : environment_(std::move(environment)),
      snapshot_(std::make_shared<const RecordingsAndClipsSnapshot>()),
      hop_(*environment_.mainExecutor) {
    const std::filesystem::path clips = environment_.settings->clipDirectory();
    liveExporter_ = ClipExporter::create(environment_.recorder, clips);
    library_ = std::make_shared<ClipLibrary>(clips);
}

RecordingsAndClipsService::~RecordingsAndClipsService() { shutdown(); }

Connection RecordingsAndClipsService::connectSnapshot(
    std::function<void(const std::shared_ptr<const RecordingsAndClipsSnapshot>&)> listener) {
    return snapshots_.connect(std::move(listener));
}

Connection RecordingsAndClipsService::connectAlert(std::function<void(const ClipsAlert&)> listener) {
    return alerts_.connect(std::move(listener));
}

Connection RecordingsAndClipsService::connectExportEnded(std::function<void(const Uuid&)> listener) {
    return exportsEnded_.connect(std::move(listener));
}

void RecordingsAndClipsService::publish(Change change, const std::function<void(RecordingsAndClipsSnapshot&)>& edit) {
    auto next = std::make_shared<RecordingsAndClipsSnapshot>(*snapshot_.load());
    next->change = change;
    edit(*next);
    std::shared_ptr<const RecordingsAndClipsSnapshot> published = std::move(next);
    snapshot_.publish(published);
    snapshots_.emit(published);
}

void RecordingsAndClipsService::alert(ClipsAlert::Severity severity, std::string title, std::string detail) {
    alerts_.emit(ClipsAlert{severity, std::move(title), std::move(detail)});
}

SerialQueue& RecordingsAndClipsService::listingQueue() {
    if (!listingQueue_) listingQueue_ = std::make_shared<SerialQueue>(listingQueueLabel, SerialQueue::Priority::utility);
    return *listingQueue_;
}

void RecordingsAndClipsService::followClipFolder() {
    if (shutDown_) return;
    const std::filesystem::path wanted = environment_.settings->clipDirectory();
    if (library_->directory() == wanted) return;
    library_->setDirectory(wanted);
    liveExporter_->setClipDirectory(wanted);
    clipFolderChanged_ = true;
}

void RecordingsAndClipsService::reloadClipsIfFolderChanged() {
    if (!clipFolderChanged_) return;
    clipFolderChanged_ = false;
    reloadClips();
}

void RecordingsAndClipsService::scanRecordings() {
    if (shutDown_) return;
    // The recorder names its last session's folder also after it stopped: only a running
    // recording is the current session, which the list offers neither to open nor to trash.
    const RecordingEngine* recorder = environment_.recorder.get();
    const bool recording = recorder && recorder->statistics().isRecording;
    ScanRequest request{environment_.settings->recordingRoot(),
                        recording ? recorder->sessionDirectory() : std::nullopt};
    {
        std::lock_guard guard(pendingScan_->lock);
        const bool waiting = pendingScan_->request.has_value();
        pendingScan_->request = std::move(request);
        // The scan already queued will take this request.
        if (waiting) return;
    }
    listingQueue().async([this, pending = pendingScan_, hop = hop_.handle()] {
        std::optional<ScanRequest> taken;
        {
            std::lock_guard guard(pending->lock);
            taken.swap(pending->request);
        }
        if (!taken) return;
        std::optional<std::vector<RecordingSessionInfo>> sessions =
            RecordingsScan::scan(taken->root, taken->current, std::chrono::system_clock::now());
        // A root that cannot be listed leaves the list as it is.
        if (!sessions) return;
        hop.post([this, sessions = std::move(*sessions)]() mutable {
            publish(Change::recordingsListed,
                    [&](RecordingsAndClipsSnapshot& snapshot) { snapshot.recordings = std::move(sessions); });
        });
    });
}

void RecordingsAndClipsService::reloadClips() {
    if (shutDown_) return;
    listingQueue().async([this, library = library_, hop = hop_.handle()] {
        std::vector<ReplayClip> clips = library->load();
        hop.post([this, clips = std::move(clips)]() mutable {
            publish(Change::clipsLoaded, [&](RecordingsAndClipsSnapshot& snapshot) { snapshot.clips = std::move(clips); });
        });
    });
}

void RecordingsAndClipsService::waitForListings() {
    if (listingQueue_) listingQueue_->drain();
}

void RecordingsAndClipsService::exportClip(const ClipExportRequest& request, const ExportSources& sources) {
    if (shutDown_) return;
    if (sources.archiveExporter && sources.archiveSeries && sources.archiveSeries->id == request.seriesID) {
        // The clip folder may have changed since the recording was opened.
        sources.archiveExporter->setClipDirectory(environment_.settings->clipDirectory());
        run(*sources.archiveExporter, request, *sources.archiveSeries, sources.runExport);
        return;
    }
    const std::shared_ptr<const RecordingSeries> live = sources.liveSeries ? sources.liveSeries() : nullptr;
    if (live && live->id == request.seriesID) {
        if (std::optional<AngleSource> angle = sources.angle ? sources.angle() : std::nullopt) {
            ClipExportRequest named = request;
            if (angle->name) named.name += " \u00b7 " + *angle->name;
            auto exporter = ClipExporter::create(angle->source, environment_.settings->clipDirectory());
            angleExporters_[request.id] = exporter;
            run(*exporter, named, angle->series, sources.runExport);
            return;
        }
        run(*liveExporter_, request, *live, sources.runExport);
        return;
    }
    exportsEnded_.emit(request.id);
    alert(ClipsAlert::Severity::warning, "Clip range is from a previous session", "");
}

void RecordingsAndClipsService::run(ClipExporter& exporter, const ClipExportRequest& request,
                                    const RecordingSeries& series, const ExportRunner& runner) {
    auto completion = [this, hop = hop_.handle(), id = request.id](const ClipExportResult& result) {
        hop.post([this, id, result] {
            if (mayReport()) exportFinished(id, result);
        });
    };
    if (runner)
        runner(exporter, request, series, std::move(completion));
    else
        exporter.exportClip(request, series, std::move(completion));
}

void RecordingsAndClipsService::exportFinished(const Uuid& requestID, const ClipExportResult& result) {
    if (auto found = angleExporters_.find(requestID); found != angleExporters_.end()) {
        retire(std::move(found->second));
        angleExporters_.erase(found);
    }
    exportsEnded_.emit(requestID);
    if (const auto* error = std::get_if<ClipExportError>(&result)) {
        alert(ClipsAlert::Severity::warning, "Clip export failed", error->what());
        return;
    }
    const ReplayClip& clip = std::get<ReplayClip>(result);
    publish(Change::clipSaved, [&](RecordingsAndClipsSnapshot& snapshot) {
        snapshot.changedClip = clip;
        snapshot.applyClipChange(snapshot.clips);
    });
    alert(ClipsAlert::Severity::info, "Clip saved", clip.name);
}

void RecordingsAndClipsService::retire(std::shared_ptr<ClipExporter> exporter) {
    if (!exporter) return;
    if (!retireQueue_)
        retireQueue_ = std::make_shared<SerialQueue>(retireQueueLabel, SerialQueue::Priority::utility);
    // Its end waits for the end of its queue's last call: never on the main thread.
    retireQueue_->async([exporter = std::move(exporter)]() mutable { exporter.reset(); });
}

void RecordingsAndClipsService::exportClipCopy(const ReplayClip& clip, const std::filesystem::path& destination) {
    if (shutDown_) return;
    if (!copyQueue_) copyQueue_ = std::make_shared<SerialQueue>(copyQueueLabel, SerialQueue::Priority::userInitiated);
    // A movie may be gigabytes: the copy never holds up the interface.
    copyQueue_->async([this, library = library_, clip, destination, hop = hop_.handle()] {
        std::optional<std::string> failure;
        try {
            library->exportCopy(clip, destination);
        } catch (const std::exception& error) {
            failure = error.what();
        }
        hop.post([this, failure, name = destination.filename().string()] {
            if (!mayReport()) return;
            if (failure)
                alert(ClipsAlert::Severity::warning, "Clip export failed", *failure);
            else
                alert(ClipsAlert::Severity::info, "Clip exported", name);
        });
    });
}

void RecordingsAndClipsService::waitForClipCopies() {
    if (copyQueue_) copyQueue_->drain();
}

void RecordingsAndClipsService::deleteClip(const ReplayClip& clip) {
    if (shutDown_) return;
    try {
        library_->remove(clip);
    } catch (const std::exception& error) {
        alert(ClipsAlert::Severity::warning, "Could not delete clip", error.what());
        return;
    }
    publish(Change::clipRemoved, [&](RecordingsAndClipsSnapshot& snapshot) {
        snapshot.changedClip = clip;
        snapshot.applyClipChange(snapshot.clips);
    });
}

void RecordingsAndClipsService::renameClip(const ReplayClip& clip, const std::string& to) {
    if (shutDown_) return;
    ReplayClip renamed;
    try {
        renamed = library_->rename(clip, to);
    } catch (const std::exception& error) {
        alert(ClipsAlert::Severity::warning, "Could not rename clip", error.what());
        return;
    }
    publish(Change::clipRenamed, [&](RecordingsAndClipsSnapshot& snapshot) {
        snapshot.changedClip = renamed;
        snapshot.applyClipChange(snapshot.clips);
    });
}

void RecordingsAndClipsService::shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    hop_.end();
    settingsConnections_.clear();
    for (auto& [id, exporter] : angleExporters_) exporter->shutdown();
    liveExporter_->shutdown();
    // Work under way ends here; what it posts finds the service shut down.
    if (listingQueue_) listingQueue_->drain();
    if (copyQueue_) copyQueue_->drain();
    if (retireQueue_) retireQueue_->drain();
    snapshots_.disconnectAll();
    alerts_.disconnectAll();
    exportsEnded_.disconnectAll();
}

}  // namespace velmorant
