/*
 * Derives the record button and the rows of its menu from plain values. read collects the
 * switcher's inputs with the stored choices, and sections lays them out in three groups: what the
 * recording follows, which inputs are also recorded on their own, and the setting that governs the
 * second group. Rows carry an action and an input id instead of a callback, so they can be
 * compared and whoever presents them performs the choice.
 */
#include "ui/frame/model/RecordControls.h"

#include "app/SwitchingActions.h"
#include "app/SwitchingState.h"
#include "app/RecordingState.h"
#include "program/MediaInputSource.h"
#include "recording/EngineStatus.h"
#include "settings/AppSettings.h"
#include "ui/kit/model/ShortcutText.h"

namespace velmorant {

namespace {

using Row = RecordedInputsMenu::Row;

// Qualified so that the call reaches the device ID test in the outer namespace; this function
// hides that name inside the unnamed one.
bool isMediaInput(const SwitcherInputState& input) { return velmorant::isMediaInput(input.deviceID); }

}  // namespace

RecordControls::ViewState RecordControls::derive(const RecordControls& inputs) {
    ViewState view;
    const std::string key = shortcutText("Ctrl+Shift+R");
    // Any active capture state counts as recording here, so the button already offers Stop before
    // the first picture has arrived.
    view.recording = inputs.captureState.isActive();
    if (view.recording) {
        view.title = "Stop";
        view.symbol = "stop.fill";
        view.help = "Stop Recording (" + key +
                    "). Ends this recording; the delay and replay stop with it. The arrow picks which inputs are recorded.";
        view.accessible = "Stop Recording";
    } else {
        view.title = "Record";
        view.symbol = "record.circle";
        view.help = "Start Recording (" + key + "). " +
                    (inputs.hasDevice
                         ? "Records Program and the inputs you pick with the arrow (or the dot on each tile)."
                         : "Choose an input first; the program delay builds from here.");
        view.accessible = "Start Recording";
    }
    return view;
}

std::vector<SwitcherInputState> RecordedInputsMenu::recordable(const std::vector<SwitcherInputState>& inputs) {
    std::vector<SwitcherInputState> result;
    for (const SwitcherInputState& input : inputs)
        if (!isMediaInput(input) && !isReplayInputDevice(input.deviceID)) result.push_back(input);
    return result;
}

std::vector<RecordedInputsMenu::Section> RecordedInputsMenu::sections(const RecordedInputsMenu& menu) {
    // Sized up front: the references follow and own point into this vector and would dangle if it
    // grew later.
    std::vector<Section> result(3);

    Section& follow = result[0];
    follow.header = "Record";
    // Program is checked when no input id is stored, so its check and an input's are never shown
    // together.
    follow.rows.push_back(Row{Row::Kind::check, Row::Action::recordProgram, "The Switched Show (Program)", std::nullopt,
                              !menu.recordedInputID.has_value(), true});
    // inputsThatCanRecord takes a whole switcher state, so one is filled with just the inputs.
    SwitcherState switcher;
    switcher.inputs = menu.inputs;
    for (const SwitcherInputState& input : inputsThatCanRecord(switcher))
        follow.rows.push_back(Row{Row::Kind::check, Row::Action::recordInput,
                                  "Input " + std::to_string(input.number) + "  " + input.name, input.id,
                                  menu.recordedInputID == input.id, true});

    Section& own = result[1];
    own.header = "Record on Their Own, for Vazaro";
    const auto recordable = RecordedInputsMenu::recordable(menu.inputs);
    // The note keeps the group from being a bare header; it is disabled and has no action.
    if (recordable.empty()) own.rows.push_back(Row{Row::Kind::note, Row::Action::none, "No cameras yet: add an input with the + tile.",
                                                   std::nullopt, false, false});
    // Picks keep their checks while recordInputs is off and are only disabled, so turning the
    // setting back on brings the same choice into use.
    for (const SwitcherInputState& input : recordable)
        own.rows.push_back(Row{Row::Kind::toggle, Row::Action::recordForReplay,
                               std::to_string(input.number) + "  " + input.name, input.id,
                               menu.replayPicks.contains(input.id), menu.recordInputs});

    // Always enabled, also during a recording, when the title says that the change counts from the
    // next one.
    result[2].rows.push_back(Row{Row::Kind::toggle, Row::Action::recordInputsSetting,
                                 menu.recording ? "Record Inputs on Their Own (from the Next Recording)"
                                                : "Record Inputs on Their Own",
                                 std::nullopt, menu.recordInputs, true});
    return result;
}

RecordedInputsMenu RecordedInputsMenu::read(const SwitchingState& switching, const RecordingState& recording,
                                             const AppSettings& settings) {
    RecordedInputsMenu menu;
    menu.inputs = switching.switcher().inputs;
    menu.recordedInputID = settings.recordedInputID();
    menu.recordInputs = settings.recordInputs();
    menu.recording = recording.engine().captureState.isActive();
    // Only recordable inputs are asked about, so a pick stored for a media or replay input does
    // not enter the set.
    for (const SwitcherInputState& input : recordable(menu.inputs))
        if (SwitchingState::recordsForReplay(settings, input.id)) menu.replayPicks.insert(input.id);
    return menu;
}

}  // namespace velmorant
