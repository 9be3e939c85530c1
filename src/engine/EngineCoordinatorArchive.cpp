// Earlier recordings: a session folder opened read-only (an archive) and replayed with the live
// transport, in front of the show and any camera angle. Its folder is protected from the
// recorder's buffer cleaning while it is open, it has its own clip exporter, and the markers
// added meanwhile are saved into it. A session folder is outside input: `ArchivedRecording`
// validates it and never reads outside it; whatever it refuses reaches the operator as text.
#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "app/AlertsModel.h"
#include "app/DeckSectionState.h"
#include "app/RecordingState.h"
#include "app/ReplayState.h"
#include "capture/CaptureSession.h"
#include "delay/EditListFile.h"
#include "diagnostics/AppLog.h"
#include "engine/EngineCoordinator.h"
#include "recordingservice/RecordingService.h"
#include "replayservice/MarkersFile.h"
#include "recording/ArchiveStatus.h"
#include "recording/ArchivedRecording.h"
#include "recording/RecordingEngine.h"
#include "replayservice/ReplayTransportService.h"
#include "settings/AppSettings.h"

namespace velmorant {

namespace {

/// The folder's name as the operator typed or picked it (a trailing separator ignored).
std::string folderName(const std::filesystem::path& folder) {
    // "/media/show/" has an empty last component, so its parent "/media/show" is used and the
    // result is "show". A bare root has no name and gives an empty string.
    std::filesystem::path normal = folder.lexically_normal();
    if (!normal.has_filename() && normal.has_parent_path()) normal = normal.parent_path();
    return normal.filename().string();
}

// An exception pointer can only be read by rethrowing it. A null pointer, or something not derived
// from std::exception, falls through to the generic text.
std::string describe(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "Unknown error";
}

/// A session's lists count only when their owners can read every record of them.
ArchiveListChecks listChecks() {
    ArchiveListChecks checks;
    // The two readers report failure differently: for markers an empty decode result means
    // failure, for edits an exception does. Both are turned into a plain bool here.
    checks.markers = [](const nlohmann::json& list) { return !MarkersFile::decode(list).empty(); };
    checks.edits = [](const nlohmann::json& list) {
        try {
            EditListFile::decisionsFromJson(list, std::chrono::system_clock::now());
            return true;
        } catch (const std::exception&) {
            return false;
        }
    };
    return checks;
}

}  // namespace

// Null when no earlier recording is open, so other methods also use it as a test. The transport
// owns the object; don't keep the pointer past detachArchive().
ArchivedRecording* EngineCoordinator::archive() { return replayTransport_->archive(); }

// Opening is asynchronous: this returns at once, and the result arrives in the callback as either
// an archive or an error. The callback doesn't capture the coordinator; it reaches it only through
// the hop, which passes it in as self. The folder name is computed up front for the log line.
void EngineCoordinator::openArchive(const std::string& folder) {
    ArchivedRecording::open(folder, replayTransport_->archiveQueue(), *environment_.mainExecutor,
                            [hop = mainHop(), name = folderName(folder)](std::shared_ptr<ArchivedRecording> archive,
                                                                         std::exception_ptr error) {
                                if (!archive) {
                                    // The error becomes a string here, so the hop carries plain
                                    // text rather than the exception.
                                    const std::string text = describe(error);
                                    AppLog::shared().error(LogCategory::replay,
                                                           [&] { return "Cannot open " + name + ": " + text; });
                                    hop([text](EngineCoordinator& self) {
                                        self.model_.alertsModel.post(OperatorAlert::Severity::warning,
                                                                     "Cannot open session", text);
                                    });
                                    return;
                                }
                                hop([archive](EngineCoordinator& self) { self.attach(archive); });
                            },
                            listChecks());
}

// Puts an opened archive in front of the show, paused on its first frame. Both openArchive() and
// keepFinishedRecording() end here. A null archive is ignored.
void EngineCoordinator::attach(std::shared_ptr<ArchivedRecording> archive) {
    if (!archive) return;
    ReplayTransportService& transport = *replayTransport_;
    // The previous archive goes first, so that its folder protection is released and the model
    // hears of its closing before the next opening.
    if (transport.archive()) detachArchive();
    // A replay already running on the show or an angle is ended before the transport gets the
    // archive.
    if (model_.replayState.replay().mode != ProgramMode::live) leaveReplayAfterAnEvent();

    transport.attachArchive(archive, model_.settings.clipDirectoryURL());
    ReplayEngine* engine = transport.archiveEngine();
    if (!engine) return;
    // Shields the folder from the recorder's cleaning; detachArchive() makes the matching release.
    // There may be no recorder, and then there is nothing to protect it from.
    if (capture_.service->recorder()) capture_.service->recorder()->protectSession(archive->directory());

    const ArchiveStatus status = ArchiveStatus::of(*archive);
    model_.calls.archiveDidOpen(status, MarkersFile::decode(archive->markers()));
    // The model is set to replay, normal speed and not playing before the engine enters at the
    // first frame of the range, so both start from the same state.
    model_.replayState.replay.mutate([](ReplayStatus& replay) {
        replay.mode = ProgramMode::replay;
        replay.speed = ReplaySpeed::normal;
        replay.isPlaying = false;
    });
    engine->enter(status.range.lowerBound, true);
    if (model_.deckSectionState.sidebar() != SidebarItem::replay)
        model_.deckSectionState.sidebar.set(SidebarItem::replay);
    syncReplayInput();
}

// Events that arrive when no archive engine exists are dropped.
void EngineCoordinator::archiveEvent(const ReplayEngine::Event& event) {
    ReplayEngine* engine = replayTransport_->archiveEngine();
    if (!engine) return;
    switch (event.kind) {
    case ReplayEngine::Event::Kind::missingFrame:
        AppLog::shared().warning(LogCategory::replay,
                                 [&] { return fmt::format("Archive frame {} not available", event.frame); });
        break;
    case ReplayEngine::Event::Kind::reachedOldest:
        model_.alertsModel.post(OperatorAlert::Severity::info, "Start of recording", "");
        break;
    case ReplayEngine::Event::Kind::reachedLive:
        // The end of an earlier recording never leaves replay.
        engine->pause();
        model_.alertsModel.post(OperatorAlert::Severity::info, "End of recording", "");
        break;
    }
}

// The transport hands back its shared pointer, which keeps the archive alive long enough to read
// its directory and name. If nothing was open, the release is skipped and the remaining steps
// still run.
void EngineCoordinator::detachArchive() {
    const std::shared_ptr<ArchivedRecording> closed = replayTransport_->detachArchive();
    std::string name;
    if (closed) {
        if (capture_.service->recorder()) capture_.service->recorder()->releaseSession(closed->directory());
        name = closed->name();
    }
    model_.calls.archiveDidClose();
    AppLog::shared().notice(LogCategory::replay, [&] { return "Closed archive " + name; });
    syncReplayInput();
}

// Opens the just stopped recording through the same route as openArchive(), but a failure is only
// logged: the operator didn't ask for this, so no alert appears.
void EngineCoordinator::keepFinishedRecording(const std::filesystem::path& folder) {
    ArchivedRecording::open(folder, replayTransport_->archiveQueue(), *environment_.mainExecutor,
                            [hop = mainHop()](std::shared_ptr<ArchivedRecording> archive, std::exception_ptr) {
                                if (!archive) {
                                    AppLog::shared().notice(LogCategory::replay, [] {
                                        return std::string(
                                            "The stopped recording has nothing finished to keep in the timeline");
                                    });
                                    return;
                                }
                                // The state is checked here and not before opening, because it can
                                // change while the folder is being read. If the check fails, the
                                // archive is simply let go.
                                hop([archive](EngineCoordinator& self) {
                                    // Capture started again, or the operator opened a session meanwhile.
                                    if (self.model_.recordingState.engine().captureState.isActive() ||
                                        self.replayTransport_->archive())
                                        return;
                                    self.attach(archive);
                                    self.capture_.keptRecordingURL = archive->directory();
                                    const FrameRange range = ArchiveStatus::of(*archive).range;
                                    const FrameRate rate = archive->series().format.frameRate;
                                    // The range includes both ends, hence the + 1: frames 0 to 249
                                    // are 250 frames, which at 25 fps gives 10 seconds. Converting
                                    // to double before subtracting avoids integer overflow on far
                                    // apart bounds.
                                    const double frames = double(range.upperBound) - double(range.lowerBound) + 1;
                                    self.model_.calls.fitTimelineToKeptRecording(frames / rate.fps());
                                    AppLog::shared().notice(LogCategory::replay, [&] {
                                        return "Kept the stopped recording in the timeline: " + archive->name();
                                    });
                                });
                            },
                            listChecks());
}

}  // namespace velmorant
