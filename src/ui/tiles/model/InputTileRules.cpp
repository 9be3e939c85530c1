/*
 * Puts an input's state into words for the note over its picture, its tooltip and its
 * accessibility texts, and picks its tally border. The results depend only on the facts passed in.
 * The tooltip and the spoken value are gathered as parts and then joined, so a fact that doesn't
 * apply leaves no stray separator. Tooltip and border let Live hide Preview, whereas the spoken
 * value can name both.
 */
#include "ui/tiles/model/InputTileRules.h"

#include <vector>

#include "app/SwitchingActions.h"
#include "program/MediaInputSource.h"

namespace velmorant::InputTileRules {

namespace {

std::string joined(const std::vector<std::string>& parts, const char* separator) {
    std::string result;
    for (const auto& part : parts) {
        if (!result.empty()) result += separator;
        result += part;
    }
    return result;
}

}  // namespace

bool isReplayInput(const SwitcherInputState& input) { return isReplayInputDevice(input.deviceID); }
// The qualification is needed: inside this namespace the bare name finds this function, which
// takes a whole input, before the test on a device ID.
bool isMediaInput(const SwitcherInputState& input) { return velmorant::isMediaInput(input.deviceID); }

std::optional<std::string> statusNote(const InputTileFacts& facts) {
    if (facts.input.failure) return facts.input.failure;
    if (facts.hasStore) {
        // A store with neither recording nor monitor running gets no note, since a missing signal
        // means nothing while idle.
        if (!facts.recording && !facts.showsInputs) return std::nullopt;
        return facts.hasSignal ? std::nullopt : std::optional<std::string>("No signal");
    }
    // From here on there is no store. When idle, the monitor decides between a picture about to
    // open and one that waits for a recording; during a recording, the input has to wait for the
    // next one.
    if (!facts.recording) return facts.showsInputs ? "Opening…" : "Shows while recording";
    return "Starts with the next recording";
}

bool canLookAgain(const SwitcherInputState& input) {
    return input.failure && !isMediaInput(input) && !isReplayInput(input);
}

std::string lookAgainHelp(const SwitcherInputState& input) {
    return "Look for " + input.name + "'s device again (a cable replugged, a network source back).";
}

std::string help(const InputTileFacts& facts) {
    const std::string number = std::to_string(facts.input.number);
    std::vector<std::string> parts{"Input " + number + ": " + facts.input.name + "."};
    // Exactly one state sentence is added. `recordedInputChosen` picks the wording because Live is
    // what records only while no input is chosen for it.
    if (facts.isLive && facts.liveOnAir)
        parts.push_back(facts.recordedInputChosen ? "On air: viewers get it through Program."
                                                  : "On air: it is recorded and viewers get it through Program.");
    else if (facts.isLive)
        parts.push_back(facts.recordedInputChosen
                            ? "Live: on Program (the recording follows the input chosen in the Record menu)."
                            : "Live: this is what records and goes through the delay.");
    else if (facts.isPreview)
        parts.push_back("In Preview: Cut (C) or Auto (F) makes it Live.");
    else
        parts.push_back("Click for Preview (" + number + "); Shift+" + number +
                        " cuts it to Live. Double-click for Input Settings.");
    // The full stop is added here; the status note and the spoken value use the failure text bare.
    if (facts.input.failure) parts.push_back(*facts.input.failure + ".");
    return joined(parts, " ");
}

std::string accessibilityLabel(const SwitcherInputState& input) {
    return "Input " + std::to_string(input.number) + ", " + input.name;
}

std::string accessibilityValue(const InputTileFacts& facts) {
    std::vector<std::string> parts;
    if (facts.isLive) {
        if (facts.liveOnAir) parts.push_back("Live, on air");
        else if (!facts.recordedInputChosen && facts.recording) parts.push_back("Live, recording");
        else parts.push_back("Live");
    }
    if (facts.isRecorded) parts.push_back(facts.recording ? "being recorded" : "chosen to record");
    if (facts.isPreview) parts.push_back("Preview");
    const SwitcherAudioSetting& audio = facts.input.audio;
    // `heard` outranks the input's own settings, and "sound follows Live" is what remains when the
    // input is neither heard nor silenced.
    if (facts.heard) parts.push_back("heard");
    else if (audio.mode == SwitcherAudioMode::off || audio.muted || audio.gainDB <= silentGainDB)
        parts.push_back("sound off");
    else parts.push_back("sound follows Live");
    // One picture fact at most: failure, then missing signal, then format. A Live input that is
    // recording, heard and without signal, with none chosen to record and Program off air, reads
    // "Live, recording, heard, No signal".
    if (facts.input.failure) parts.push_back(*facts.input.failure);
    else if (facts.recording && !facts.hasSignal) parts.push_back("No signal");
    else if (facts.input.format) parts.push_back(facts.input.format->standardName());
    return joined(parts, ", ");
}

Border border(bool isLive, bool isPreview, bool liveOnAir) {
    // The corner inset is the border's width plus 3 in each case (3 and 6, 2.5 and 5.5, 1 and 4),
    // which keeps badges equally clear of the border's inner edge.
    if (isLive) return {liveOnAir ? Border::Kind::liveOnAir : Border::Kind::live, 3, 6, true};
    if (isPreview) return {Border::Kind::preview, 2.5, 5.5, false};
    return {Border::Kind::none, 1, 4, false};
}

}  // namespace velmorant::InputTileRules
