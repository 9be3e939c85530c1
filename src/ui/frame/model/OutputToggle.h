#pragma once
// What the toolbar's output toggle shows: whether Program really shows in the room, and on
// which display: "Output On", "Output Waiting" (wanted, but its display is not connected) or
// "Output".
#include <optional>
#include <string>

#include "ui/frame/model/ToolbarStyle.h"
#include "ui/outputs/model/OutputDisplayName.h"

namespace velmorant {

class AppSettings;
class ScreenDirectory;
struct ProgramState;

struct OutputToggle {
    bool showing = false;
    bool wanted = false;
    std::optional<std::string> outputDisplayID;
    DisplayNames displays;
    /// Fixes showing and wanted (a rendering of the toolbar in a set situation).
    std::optional<bool> previewOn;

    enum class Condition { showing, waiting, off };
    struct ViewState {
        Condition condition = Condition::off;
        /// The toggle's on/off value: wanted.
        bool checked = false;
        std::string title;
        std::string symbol;
        ToolbarInk ink = ToolbarInk::primary;
        /// Bordered prominent with the on-air red; otherwise bordered without tint.
        bool prominent = false;
        std::string help;
        std::string accessibleValue;
        bool operator==(const ViewState&) const = default;
    };
    static ViewState derive(const OutputToggle& inputs);
    static OutputToggle read(const ProgramState& program, const AppSettings& settings, const ScreenDirectory& screens);
};

}  // namespace velmorant
