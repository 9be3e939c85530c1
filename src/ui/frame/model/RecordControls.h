#pragma once
// What the record item shows: the button's form by whether capture is active, and the rows of
// its menu (what the recording follows and which inputs are also recorded on their own for
// replay), from plain inputs or the model.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/Uuid.h"
#include "capture/CaptureState.h"
#include "program/SwitcherState.h"

namespace velmorant {

class AppSettings;
struct RecordingState;
struct SwitchingState;

struct RecordControls {
    CaptureState captureState;
    /// An input is chosen (`EngineStatus::deviceID` present).
    bool hasDevice = false;

    struct ViewState {
        bool recording = false;
        std::string title;
        std::string symbol;
        std::string help;
        std::string accessible;
        bool operator==(const ViewState&) const = default;
    };
    static ViewState derive(const RecordControls& inputs);
};

struct RecordedInputsMenu {
    std::vector<SwitcherInputState> inputs;
    std::optional<Uuid> recordedInputID;
    /// The inputs recorded on their own for replay.
    std::set<Uuid> replayPicks;
    bool recordInputs = true;
    bool recording = false;

    struct Row {
        enum class Kind { check, toggle, note };
        /// What choosing the row does.
        enum class Action { none, recordProgram, recordInput, recordForReplay, recordInputsSetting };
        Kind kind = Kind::note;
        Action action = Action::none;
        std::string title;
        std::optional<Uuid> id;
        bool checked = false;
        bool enabled = true;
        bool operator==(const Row&) const = default;
    };
    struct Section {
        std::optional<std::string> header;
        std::vector<Row> rows;
        bool operator==(const Section&) const = default;
    };

    /// The inputs that can be recorded on their own: the switcher's inputs without media inputs
    /// and without the replay input, in switcher order.
    static std::vector<SwitcherInputState> recordable(const std::vector<SwitcherInputState>& inputs);
    static std::vector<Section> sections(const RecordedInputsMenu& inputs);
    /// The menu's inputs from the model: the switcher's inputs, the stored choices and picks,
    /// and whether the recording runs.
    static RecordedInputsMenu read(const SwitchingState& switching, const RecordingState& recording,
                                   const AppSettings& settings);
};

}  // namespace velmorant
