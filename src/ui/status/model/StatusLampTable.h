#pragma once
// One builder per lamp: each turns a plain copy of the model's state into a `Lamp`, with the
// exact texts, symbols and tones of the bar. Pure functions; `StatusLampSources::read` copies
// what they read from the parts of the model they follow (`StatusLampParts`).
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/EngineMirrors.h"
#include "audio/Meters.h"
#include "base/WholeModelFor.h"
#include "capture/RecordingCodec.h"
#include "delay/ProgramDelayState.h"
#include "program/ProgramSource.h"
#include "recording/EngineStatus.h"
#include "recording/RecordingEstimate.h"
#include "streaming/StreamHealth.h"
#include "streaming/StreamProblem.h"
#include "ui/status/model/StatusLamp.h"

namespace velmorant {

class AppSettings;
class Meters;
class ProgramStatusQueries;
class ReplayActionsModel;
struct OutputsState;
struct ProgramState;
struct RecordingState;
struct StreamingState;

/// The parts of the model the lamps are read from: the recording, Program and its delay, the
/// stream, the outputs, the pending exports, the settings, the audio health and the emergency's
/// viewer note.
struct StatusLampParts {
    const RecordingState& recording;
    const ProgramState& program;
    const StreamingState& streaming;
    const OutputsState& outputs;
    const ReplayActionsModel& replay;
    const AppSettings& settings;
    const Meters& meters;
    const ProgramStatusQueries& status;

    template <class Model>
    static StatusLampParts of(const Model& model) {
        return {model, model, model, model, model.replayModel, model.settings(), model.meters, model};
    }
};

/// Everything the nine builders read.
struct StatusLampSources {
    StatusLampInputs inputs;
    EngineStatus engine;
    std::optional<RecordingEstimate> estimate;
    RecordingCodec codec = RecordingCodec::proRes422;
    AudioHealth audioHealth = AudioHealth::none;
    bool awaitingGo = false;
    bool readyForGo = false;
    ProgramSource programSource = ProgramSource::live;
    bool outputWindowShowing = false;
    /// The setting: the Output Window should show.
    bool showOutputWindow = false;
    std::optional<std::string> emergencyViewerNote;
    StreamConnectionQuality streamQuality = StreamConnectionQuality::offline;
    std::optional<StreamProblem> streamProblem;
    NDIOutputStatus ndiOutput;
    HardwareOutputStatus hardwareOutput;
    /// Why the recording of Program as aired stopped; absent while it records.
    std::optional<std::string> programRecordingFailure;
    /// Frames were dropped in the last minute (the bar's `droppedRoseAt` is set).
    bool droppedWarning = false;

    /// Reads the model's parts; main thread.
    static StatusLampSources read(const StatusLampParts& parts, bool droppedWarning);
    /// The same over a model that is all of those parts (the application's).
    template <class Model>
        requires WholeModelFor<Model, StatusLampParts>
    static StatusLampSources read(const Model& model, bool droppedWarning) {
        return read(StatusLampParts::of(model), droppedWarning);
    }
    bool operator==(const StatusLampSources&) const = default;
};

namespace StatusLamps {

Lamp recordingLamp(const StatusLampSources& s);
Lamp diskLamp(const StatusLampSources& s);
Lamp droppedLamp(const StatusLampSources& s);
Lamp audioLamp(const StatusLampSources& s);
Lamp programLamp(const StatusLampSources& s);
Lamp inputLamp(const StatusLampSources& s);
Lamp streamLamp(const StatusLampSources& s);
Lamp outputLamp(const StatusLampSources& s);
Lamp exportsLamp(const StatusLampSources& s);
/// The builder of `id`.
Lamp lamp(StatusLampID id, const StatusLampSources& s);

/// The disk lamp's time left: "No room to record" (critical) at 0 or less, else
/// "<hoursMinutes> left", critical below 10 min, caution below 30 min, neutral from then on.
std::pair<std::string, LampTone> diskTimeLeft(double seconds);

/// The drive's worst warning as the lamp and the checklist show it: "almost full" says nothing
/// once the estimate gives a time left.
std::optional<StorageWarning> shownDiskWarning(const DiskStatus& disk, std::optional<double> secondsLeft);

/// The lamps to show, in their order; `showAll` adds those that report nothing unusual.
std::vector<StatusLampID> visibleLamps(const StatusLampInputs& state, bool showAll);

/// The visible lamps, built.
std::vector<Lamp> build(const StatusLampSources& s, bool showAll);

}  // namespace StatusLamps

}  // namespace velmorant
