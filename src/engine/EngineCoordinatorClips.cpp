// Clips and the drive speed test: which recording may serve a clip request (the open earlier
// recording, the camera angle being replayed, or the show) is handed to the recordings and clips
// service, which runs the export, the copy, the deletion and the rename of saved clips; and the
// write-speed test of the recording drive. Main thread; the speed test runs on the storage
// monitor's queue and reports back with a task.
#include "app/AlertsModel.h"
#include "app/ReplayActionsModel.h"
#include "app/ReplayState.h"
#include "clipservice/RecordingsAndClipsService.h"
#include "diagnostics/AppLog.h"
#include "engine/EngineCoordinator.h"
#include "recordingservice/RecordingService.h"
#include "recording/ArchivedRecording.h"
#include "recording/StorageMonitor.h"
#include "recording/WriteSpeedTitle.h"
#include "replayservice/ReplayTransportService.h"

namespace velmorant {

void EngineCoordinator::exportClip(const ClipExportRequest& request) {
    const ReplayTransportService& transport = *replayTransport_;
    const ReplaySourceCalls calls = replaySourceCalls();
    RecordingsAndClipsService::ExportSources sources;
    if (const ArchivedRecording* archive = transport.archive()) {
        sources.archiveExporter = transport.archiveExporter();
        sources.archiveSeries = &archive->series();
    }
    sources.liveSeries = calls.liveSeries;
    sources.angle = [this, &calls]() -> std::optional<RecordingsAndClipsService::AngleSource> {
        const std::optional<Uuid>& input = replayTransport_->angleInput();
        if (model_.replayState.replay().mode == ProgramMode::live || !input) return std::nullopt;
        const std::optional<AngleRecording> angle = calls.angleRecording(*input);
        if (!angle) return std::nullopt;
        RecordingsAndClipsService::AngleSource source{angle->source, angle->series, std::nullopt};
        for (const auto& recorded : model_.replayModel.replayAngles())
            if (recorded.inputID == *input) {
                source.name = recorded.name;
                break;
            }
        return source;
    };
    sources.runExport = calls.runExport;
    listings_.service->exportClip(request, sources);
}

void EngineCoordinator::exportClipCopy(const ReplayClip& clip) {
    const ReplaySourceCalls calls = replaySourceCalls();
    if (!calls.chooseCopyDestination) {
        AppLog::shared().notice(LogCategory::ui, [] { return std::string("No save panel: the clip is not copied"); });
        return;
    }
    const auto destination = calls.chooseCopyDestination(clip);
    if (!destination) return;
    listings_.service->exportClipCopy(clip, *destination);
}

void EngineCoordinator::deleteClip(const ReplayClip& clip) { listings_.service->deleteClip(clip); }

void EngineCoordinator::renameClip(const ReplayClip& clip, const std::string& to) {
    listings_.service->renameClip(clip, to);
}

void EngineCoordinator::testWriteSpeed() {
    const std::string volume = capture_.service->storage()->status().volumeName;
    model_.alertsModel.post(OperatorAlert::Severity::info, "Testing write speed…", "Writing 512 MB to " + volume);
    replaySourceCalls().measureWriteSpeed([hop = mainHop()](WriteSpeedResult result) {
        hop([result](EngineCoordinator& self) {
            if (const auto* error = std::get_if<StorageError>(&result)) {
                self.model_.alertsModel.post(OperatorAlert::Severity::warning, "Write speed test failed",
                                             error->what());
                return;
            }
            self.model_.alertsModel.post(OperatorAlert::Severity::info, writeSpeedTitle(std::get<double>(result)), "");
        });
    });
}

}  // namespace velmorant
