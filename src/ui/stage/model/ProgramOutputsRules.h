#pragma once
// The lights of the Program monitor's outputs chip: one per place Program goes besides the
// monitor (streams, the hardware output, the Output Window, NDI, the Program recording) and the
// two states that change what they receive (faded to black, muted), built from plain values,
// with the chip's help and accessibility texts. `Inputs::from` gathers the values from the model's
// streaming, outputs, Program and recording states, the settings and the delay edits.
#include <string>
#include <vector>

#include "app/OutputStatus.h"
#include "streaming/StreamState.h"

namespace velmorant {

class AppSettings;
class DelayEditsModel;
struct OutputsState;
struct ProgramState;
struct RecordingState;
struct StreamingState;

namespace ProgramOutputsRules {

enum class Ink { onAir, caution, white, secondary };

struct Light {
    std::string id;
    std::string symbol;
    Ink colour = Ink::white;
    std::string words;
    bool operator==(const Light&) const = default;
};

struct Inputs {
    /// The main stream first, then every extra destination in order.
    std::vector<StreamState::Kind> streams;
    HardwareOutputStatus hardware;
    bool outputWindowShowing = false;
    OutputState::Kind ndi = OutputState::Kind::off;
    int ndiReceivers = 0;
    bool captureActive = false;
    bool recordProgramOutput = false;
    /// The recording of Program as aired stopped on a failure.
    bool programRecordingStopped = false;
    /// The recording runs without writing because of its drive, Program.mov with it.
    bool recordingPaused = false;
    bool fadedToBlack = false;
    bool muted = false;
    static Inputs from(const StreamingState& streaming, const OutputsState& outputs, const ProgramState& program,
                       const RecordingState& recording, const AppSettings& settings,
                       const DelayEditsModel& delayEdits);
    bool operator==(const Inputs&) const = default;
};

std::vector<Light> lights(const Inputs& in);
/// "Program is " and the lights' words, with a full stop.
std::string help(const std::vector<Light>& lights);
/// The same without the full stop.
std::string accessibilityLabel(const std::vector<Light>& lights);

}  // namespace ProgramOutputsRules

}  // namespace velmorant
