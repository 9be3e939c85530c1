/*
 * Turns the state of Program's outputs into an ordered list of lights, then joins their words into
 * one sentence. Inputs::from copies the values out of the model, lights decides from that copy
 * alone, and help and accessibilityLabel word whatever list they are given. The order in which
 * lights appends is therefore also the order of the spoken and shown text. No state is held
 * between calls.
 */
#include "ui/stage/model/ProgramOutputsRules.h"

#include <algorithm>

#include "app/DelayEditsModel.h"
#include "app/OutputsState.h"
#include "app/ProgramState.h"
#include "app/RecordingPause.h"
#include "app/RecordingState.h"
#include "app/StreamingState.h"
#include "settings/AppSettings.h"

namespace velmorant::ProgramOutputsRules {

namespace {
// The separator goes in front of a light's words once there is text before them: "streaming" and
// "audio muted" become "streaming, audio muted", with no comma at either end.
std::string joinedWords(const std::vector<Light>& lights) {
    std::string words;
    for (const auto& light : lights) words += (words.empty() ? "" : ", ") + light.words;
    return words;
}
}  // namespace

Inputs Inputs::from(const StreamingState& streaming, const OutputsState& outputs, const ProgramState& program,
                    const RecordingState& recording, const AppSettings& settings, const DelayEditsModel& delayEdits) {
    Inputs in;
    // The main stream is added unconditionally, so the list has at least one entry even without
    // extra destinations.
    in.streams.push_back(streaming.stream().state.kind);
    for (const auto& extra : streaming.extraStreams()) in.streams.push_back(extra.state.kind);
    in.hardware = outputs.hardwareOutput();
    in.outputWindowShowing = program.program().outputWindowShowing;
    in.ndi = outputs.ndiOutput().state.kind;
    in.ndiReceivers = outputs.ndiOutput().receivers;
    in.captureActive = recording.engine().captureState.isActive();
    in.recordProgramOutput = settings.recordProgramOutput();
    in.programRecordingStopped = recording.programRecordingFailure().has_value();
    in.recordingPaused = RecordingPauses::of(recording.engine()) != RecordingPause::none;
    in.fadedToBlack = delayEdits.programFadedToBlack();
    in.muted = delayEdits.programMuted();
    return in;
}

// Each output adds at most one light, so an id appears once in the result. An output that is off
// adds nothing, and the list is empty when none applies.
std::vector<Light> lights(const Inputs& in) {
    using K = StreamState::Kind;
    std::vector<Light> result;
    // A live stream outranks those still trying: with one live and one reconnecting, the single
    // light says "streaming" and the other isn't mentioned. Two live streams give "streaming to 2
    // destinations". Kinds that are neither live nor trying add no light.
    const auto live = std::count(in.streams.begin(), in.streams.end(), K::live);
    const bool trying = std::any_of(in.streams.begin(), in.streams.end(), [](K kind) {
        return kind == K::reconnecting || kind == K::waiting || kind == K::connecting;
    });
    if (live > 0)
        result.push_back({"stream", "dot.radiowaves.left.and.right", Ink::onAir,
                          live == 1 ? "streaming" : "streaming to " + std::to_string(live) + " destinations"});
    else if (trying)
        result.push_back({"stream", "dot.radiowaves.left.and.right", Ink::caution, "stream connecting"});

    switch (in.hardware.state) {
        case HardwareOutputStatus::State::running:
            result.push_back({"hw", "tv", Ink::white, "to " + in.hardware.deviceName});
            break;
        case HardwareOutputStatus::State::failed:
            result.push_back({"hw", "tv.slash", Ink::caution, "hardware output failed"});
            break;
        case HardwareOutputStatus::State::off: break;
    }
    if (in.outputWindowShowing) result.push_back({"window", "macwindow", Ink::white, "in the Output Window"});
    switch (in.ndi) {
        case OutputState::Kind::running: {
            // A count below 1 (none, or a negative count from a confused report) is no receiver.
            const int n = in.ndiReceivers;
            std::string words = n < 1    ? "offered over NDI (no receivers)"
                                : n == 1 ? "to an NDI receiver"
                                         : "to " + std::to_string(n) + " NDI receivers";
            // The dimmer ink marks an output that runs with nobody receiving it.
            result.push_back({"ndi", "network", n < 1 ? Ink::secondary : Ink::white, std::move(words)});
            break;
        }
        case OutputState::Kind::failed:
            result.push_back({"ndi", "network.slash", Ink::caution, "NDI output failed"});
            break;
        case OutputState::Kind::off: break;
    }
    // Needs both a running capture and the setting. A failure is tested before a pause, so a
    // recording that has stopped isn't described as merely paused when both flags are set.
    if (in.captureActive && in.recordProgramOutput) {
        if (in.programRecordingStopped)
            result.push_back({"rec", "exclamationmark.triangle", Ink::caution, "no longer recorded (Program.mov stopped)"});
        else if (in.recordingPaused)
            result.push_back({"rec", "pause.circle", Ink::caution, "not recorded now (Program.mov paused with the recording)"});
        else
            result.push_back({"rec", "record.circle", Ink::white, "recorded (Program.mov)"});
    }
    // These two describe what the outputs carry, not a destination, so they come last and can
    // appear with no output light before them.
    if (in.fadedToBlack) result.push_back({"ftb", "moon.fill", Ink::onAir, "faded to black"});
    if (in.muted) result.push_back({"mute", "speaker.slash.fill", Ink::onAir, "audio muted"});
    return result;
}

// Pass at least one light, since their words complete the sentence.
std::string help(const std::vector<Light>& lights) {
    return "Program is " + joinedWords(lights) + ".";
}

std::string accessibilityLabel(const std::vector<Light>& lights) {
    return "Program is " + joinedWords(lights);
}

}  // namespace velmorant::ProgramOutputsRules
