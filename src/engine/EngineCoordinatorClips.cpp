// Clips and the drive speed test: which recording serves a clip request (the open earlier
// recording, the camera angle being replayed, or the show), its export and outcome, copy,
// delete and rename of saved clips, and the write-speed test of the recording drive. Main
// thread; exports, copies and the speed test run on their own queues and report back with a
// task.
#include <algorithm>

#include <fmt/format.h>

#include "app/AppState.h"
#include "capture/CaptureSession.h"
#include "clips/ClipLibrary.h"
#include "diagnostics/AppLog.h"
#include "engine/EngineCoordinator.h"
#include "recording/ArchivedRecording.h"
#include "recording/StorageMonitor.h"
#include "settings/AppSettings.h"

namespace velmorant {

std::string EngineCoordinator::writeSpeedTitle(double bytesPerSecond) {
    return fmt::format("Write speed: {:.0f} MB/s", bytesPerSecond / 1'000'000.0);
}

void EngineCoordinator::exportClip(const ClipExportRequest& request) {
    ReplaySources& parts = replaySources_;
    const AppSettings& settings = state_.settings();
    if (parts.archive && parts.archive->series().id == request.seriesID && parts.archiveExporter) {
        // The clip folder may have changed since the recording was opened.
        parts.archiveExporter->setClipDirectory(settings.clipDirectoryURL());
        runClipExport(*parts.archiveExporter, request, parts.archive->series());
        return;
    }
    const ReplaySourceCalls calls = replaySourceCalls();
    const std::shared_ptr<const RecordingSeries> live = calls.liveSeries();
    if (live && live->id == request.seriesID) {
        const auto angle = state_.replay().mode != ProgramMode::live && parts.angleInput
                               ? calls.angleRecording(*parts.angleInput)
                               : std::nullopt;
        if (angle) {
            ClipExportRequest named = request;
            for (const auto& recorded : state_.replayModel.replayAngles())
                if (recorded.inputID == *parts.angleInput) {
                    named.name += " · " + recorded.name;
                    break;
                }
            auto exporter = ClipExporter::create(angle->source, settings.clipDirectoryURL());
            parts.angleExporters[request.id] = exporter;
            runClipExport(*exporter, named, angle->series);
            return;
        }
        runClipExport(*capture_.exporter, request, *live);
        return;
    }
    removePendingExport(request.id);
    state_.alertsModel.post(OperatorAlert::Severity::warning, "Clip range is from a previous session", "");
}

void EngineCoordinator::runClipExport(ClipExporter& exporter, const ClipExportRequest& request,
                                      const RecordingSeries& series) {
    replaySourceCalls().runExport(exporter, request, series,
                                  [hop = mainHop(), id = request.id](const ClipExportResult& result) {
                                      hop([id, result](EngineCoordinator& self) { self.clipExportFinished(id, result); });
                                  });
}

void EngineCoordinator::clipExportFinished(const Uuid& requestID, const ClipExportResult& result) {
    ReplaySources& parts = replaySources_;
    if (auto found = parts.angleExporters.find(requestID); found != parts.angleExporters.end()) {
        retireExporter(std::move(found->second));
        parts.angleExporters.erase(found);
    }
    removePendingExport(requestID);
    if (const auto* error = std::get_if<ClipExportError>(&result)) {
        state_.alertsModel.post(OperatorAlert::Severity::warning, "Clip export failed", error->what());
        return;
    }
    const ReplayClip& clip = std::get<ReplayClip>(result);
    state_.clips.mutate([&](std::vector<ReplayClip>& clips) { clips.insert(clips.begin(), clip); });
    state_.alertsModel.post(OperatorAlert::Severity::info, "Clip saved", clip.name);
}

void EngineCoordinator::removePendingExport(const Uuid& requestID) {
    state_.replayModel.pendingExports.mutate([&](std::vector<ClipExportRequest>& pending) {
        std::erase_if(pending, [&](const ClipExportRequest& request) { return request.id == requestID; });
    });
}

void EngineCoordinator::exportClipCopy(const ReplayClip& clip) {
    const ReplaySourceCalls calls = replaySourceCalls();
    if (!calls.chooseCopyDestination) {
        AppLog::shared().notice(LogCategory::ui, [] { return std::string("No save panel: the clip is not copied"); });
        return;
    }
    const auto destination = calls.chooseCopyDestination(clip);
    if (!destination) return;
    auto& copier = replaySources_.clipCopier;
    if (!copier) copier = std::make_shared<SerialQueue>("com.torvanel.Ombrel.clipcopy", SerialQueue::Priority::userInitiated);
    // A movie may be gigabytes: the copy never holds up the interface.
    copier->async([library = capture_.library, clip, destination = *destination, hop = mainHop()] {
        std::optional<std::string> failure;
        try {
            library->exportCopy(clip, destination);
        } catch (const std::exception& error) {
            failure = error.what();
        }
        hop([failure, name = destination.filename().string()](EngineCoordinator& self) {
            if (failure)
                self.state_.alertsModel.post(OperatorAlert::Severity::warning, "Clip export failed", *failure);
            else
                self.state_.alertsModel.post(OperatorAlert::Severity::info, "Clip exported", name);
        });
    });
}

void EngineCoordinator::waitForClipCopies() {
    if (replaySources_.clipCopier) replaySources_.clipCopier->drain();
}

void EngineCoordinator::deleteClip(const ReplayClip& clip) {
    try {
        capture_.library->remove(clip);
    } catch (const std::exception& error) {
        state_.alertsModel.post(OperatorAlert::Severity::warning, "Could not delete clip", error.what());
        return;
    }
    state_.clips.mutate([&](std::vector<ReplayClip>& clips) {
        std::erase_if(clips, [&](const ReplayClip& listed) { return listed.id == clip.id; });
    });
}

void EngineCoordinator::renameClip(const ReplayClip& clip, const std::string& to) {
    ReplayClip renamed;
    try {
        renamed = capture_.library->rename(clip, to);
    } catch (const std::exception& error) {
        state_.alertsModel.post(OperatorAlert::Severity::warning, "Could not rename clip", error.what());
        return;
    }
    state_.clips.mutate([&](std::vector<ReplayClip>& clips) {
        auto found = std::find_if(clips.begin(), clips.end(), [&](const ReplayClip& listed) { return listed.id == clip.id; });
        if (found != clips.end()) *found = renamed;
    });
}

void EngineCoordinator::testWriteSpeed() {
    const std::string volume = capture_.storage->status().volumeName;
    state_.alertsModel.post(OperatorAlert::Severity::info, "Testing write speed…", "Writing 512 MB to " + volume);
    replaySourceCalls().measureWriteSpeed([hop = mainHop()](WriteSpeedResult result) {
        hop([result](EngineCoordinator& self) {
            if (const auto* error = std::get_if<StorageError>(&result)) {
                self.state_.alertsModel.post(OperatorAlert::Severity::warning, "Write speed test failed", error->what());
                return;
            }
            self.state_.alertsModel.post(OperatorAlert::Severity::info, writeSpeedTitle(std::get<double>(result)), "");
        });
    });
}

}  // namespace velmorant
