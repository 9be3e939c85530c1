#pragma once
// The toolbar's output item: one toggle that shows and hides the full-screen Output Window and
// says whether Program really shows in the room, and on which display: "Output On" (filled with
// the on-air red), "Output Waiting" (wanted, but its display is not connected) or "Output".
// A click always flips the setting through the model; the toggle's own state is then set back
// from the model.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Connection.h"
#include "ui/outputs/OutputDisplayName.h"
#include "ui/frame/ToolbarStyle.h"
#include "ui/kit/CapsuleButton.h"

namespace velmorant {

class AppSettings;
class AppState;
class KeepsFocusAcrossRestyle;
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

class OutputToggleView : public CapsuleButton {
public:
    /// `screens` (none: this computer's) must outlive the view.
    explicit OutputToggleView(AppState& state, ScreenDirectory* screens = nullptr, QWidget* parent = nullptr);
    ~OutputToggleView() override;

    const OutputToggle::ViewState& shown() const { return shown_; }
    void refresh();
    /// Draws the output as on or off by `on` instead of the model (none: the model again).
    void setPreviewOn(std::optional<bool> on);

private:
    AppState& state_;
    std::unique_ptr<ScreenDirectory> ownScreens_;
    ScreenDirectory* screens_ = nullptr;
    KeepsFocusAcrossRestyle* focusKeeper_ = nullptr;
    OutputToggle::ViewState shown_;
    bool everApplied_ = false;
    std::optional<bool> previewOn_;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
