// Camera angles: a switcher input recorded on its own can be replayed instead of the show.
// Switching keeps the replay's position, mode and speed; an angle whose recording stopped ends
// there instead of counting as live. Main thread; the replay transport service owns the angle's
// engine and tells only the current angle engine's events.
#include <algorithm>

#include <fmt/format.h>

#include "app/AlertsModel.h"
#include "app/Clocks.h"
#include "app/RecordingState.h"
#include "app/ReplayActionsModel.h"
#include "app/ReplayState.h"
#include "capture/CaptureSession.h"
#include "diagnostics/AppLog.h"
#include "engine/EngineCoordinator.h"
#include "recordingservice/RecordingService.h"
#include "recording/RecordingEngine.h"
#include "replayservice/AngleLiveBound.h"
#include "replayservice/ReplayTransportHost.h"
#include "replayservice/ReplayTransportService.h"

namespace velmorant {

namespace {

/// The angle's name as the recorders list it; none when not listed.
std::optional<std::string> angleName(const EngineModelLink& model, const Uuid& input) {
    // Linear search in list order, so the first entry with this input id wins. The result is a
    // copy of the name and stays valid if the recorder list changes later.
    for (const auto& recorded : model.replayModel.replayAngles())
        if (recorded.inputID == input) return recorded.name;
    return std::nullopt;
}

}  // namespace

// Replaces the whole set at once. A member left empty is no error: replaySourceCalls() fills it
// with a default each time it is asked.
void EngineCoordinator::setReplaySourceCalls(ReplaySourceCalls calls) { replaySources_.calls = std::move(calls); }

// Returns the installed calls with each empty member filled from the capture service. The defaults
// go into a local copy and are never stored back, so every call builds them from the recorders,
// session and storage of that moment. Fetch the struct again when needed; one kept across a
// session change would still ask the old session.
EngineCoordinator::ReplaySourceCalls EngineCoordinator::replaySourceCalls() const {
    ReplaySourceCalls calls = replaySources_.calls;
    const std::shared_ptr<InputRecorders> recorders = capture_.service->inputRecorders();
    // Each default is guarded by its own check, so a caller can override one call and keep the
    // others. The recorders are held by shared pointer and stay alive as long as the returned
    // struct does.
    if (!calls.angleRecording)
        calls.angleRecording = [recorders](const Uuid& input) -> std::optional<AngleRecording> {
            auto recording = recorders ? recorders->recording(input) : std::nullopt;
            // An entry without an engine counts as not recorded, so callers that get a value can
            // use its source without another check.
            if (!recording || !recording->engine) return std::nullopt;
            return AngleRecording{recording->engine, recording->series};
        };
    if (!calls.liveSeries)
        calls.liveSeries = [session = capture_.service->session()]() -> std::shared_ptr<const RecordingSeries> {
            return session ? session->series() : nullptr;
        };
    if (!calls.lastDelivered)
        calls.lastDelivered = [recorders](const Uuid& input) -> int64_t {
            // -1 lies before every real frame, so without recorders the distance to the live frame
            // comes out larger than the live frame number itself.
            return recorders ? recorders->lastDeliveredFrame(input) : -1;
        };
    if (!calls.runExport)
        calls.runExport = [](ClipExporter& exporter, const ClipExportRequest& request, const RecordingSeries& series,
                             std::function<void(const ClipExportResult&)> completion) {
            exporter.exportClip(request, series, std::move(completion));
        };
    if (!calls.measureWriteSpeed)
        calls.measureWriteSpeed = [storage = capture_.service->storage()](std::function<void(WriteSpeedResult)> completion) {
            storage->measureWriteSpeed(std::move(completion));
        };
    return calls;
}

// Switches between the show (no id) and one input's own recording. The order matters: note
// position and transport state, look up the recording, switch, then carry the noted state over.
// Every early return happens before the transport is touched, so a refused angle leaves the
// current one playing.
void EngineCoordinator::selectReplayAngle(std::optional<Uuid> id) {
    // Angles belong to the live recording.
    if (archive()) return;
    ReplayTransportService& transport = *replayTransport_;
    // Choosing the current angle again, or the show while on the show, only sets the model value
    // again; engine and position stay as they are.
    if (id == transport.angleInput()) {
        model_.replayState.replayAngle.set(id);
        return;
    }
    // Must be read before selectAngle() changes the source. The frame on screen is preferred; the
    // replay clock serves only when the transport reports none.
    std::optional<int64_t> position = transport.shownFrame();
    if (!position) position = model_.clocks.replayFrame();
    const ReplayTransportState noted = replayTransportHost_->transport();

    // Stays empty when returning to the show, so selectAngle() receives neither an id nor a
    // source.
    std::optional<ReplayTransportService::AngleSource> angle;
    if (id) {
        const auto recording = replaySourceCalls().angleRecording(*id);
        if (!recording) {
            model_.alertsModel.post(OperatorAlert::Severity::info, "That input is not being recorded",
                                    "Camera angles come from inputs recorded on their own (Settings › Recording).");
            return;
        }
        angle = ReplayTransportService::AngleSource{recording->source, recording->series,
                                                    model_.recordingState.engine().audioFormat};
    }
    transport.selectAngle(id, std::move(angle));
    model_.replayState.replayAngle.set(id);
    AppLog::shared().info(LogCategory::replay, [&] {
        const auto name = id ? angleName(model_, *id) : std::nullopt;
        return "Vazaro angle: " + name.value_or("the show");
    });

    // Comes last because the noted mode, speed and position are meant for the newly selected
    // source.
    transport.carryOver(noted, position);
}

// Handles events of the current angle's engine. A missing frame is only logged and the oldest
// frame only raises a notice; reachedLive alone continues below the switch, where it is decided
// whether the angle really caught up with live or its recording simply ended.
void EngineCoordinator::angleEvent(const ReplayEngine::Event& event) {
    const ReplayTransportService& transport = *replayTransport_;
    switch (event.kind) {
    case ReplayEngine::Event::Kind::missingFrame:
        AppLog::shared().warning(LogCategory::replay, [&] {
            return fmt::format("Angle frame {} not available for replay", event.frame);
        });
        return;
    case ReplayEngine::Event::Kind::reachedOldest:
        model_.alertsModel.post(OperatorAlert::Severity::info, "Start of buffer", "");
        return;
    case ReplayEngine::Event::Kind::reachedLive:
        break;
    }
    const ReplaySourceCalls calls = replaySourceCalls();
    // Without a session the live frame counts as 0, and a negative latest frame is raised to 0 as
    // well.
    const int64_t live = std::max<int64_t>(capture_.service->session() ? capture_.service->session()->latestFrame() : 0, 0);
    const std::optional<Uuid>& input = transport.angleInput();
    const int64_t delivered = input ? calls.lastDelivered(*input) : -1;
    const auto recording = input ? calls.angleRecording(*input) : std::nullopt;
    // The angle counts as live only if its input is still recorded, by the same engine that is
    // being replayed, and its last delivered frame is close to the show's. With a bound of 50,
    // live 1000 and delivered 980 differ by 20 and count as live; delivered 900 differs by 100 and
    // counts as ended. The engine comparison catches an input that was stopped and started again
    // with a new recording.
    const int64_t bound = angleLiveBound(model_.recordingState.engine().frameRate.fps());
    // In double: the frame numbers may be far apart.
    if (recording && recording->source == transport.angleSource() && double(live) - double(delivered) <= double(bound)) {
        replayReachedLive();
        return;
    }
    // Replay pauses at the end of the angle instead of going through replayReachedLive(), so the
    // operator can pick another source from here.
    pause();
    model_.alertsModel.post(OperatorAlert::Severity::info, "This angle's recording ends here",
                            "That camera stopped being recorded. Choose another angle (Meta+1–Meta+8) or the show "
                            "(Meta+0).");
}

}  // namespace velmorant
