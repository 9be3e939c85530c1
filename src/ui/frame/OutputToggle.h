#pragma once
// The toolbar's output item: one toggle that shows and hides the full-screen Output Window and
// says whether Program really shows in the room, and on which display: "Output On" (filled with
// the on-air red), "Output Waiting" (wanted, but its display is not connected) or "Output".
// A click always flips the setting through the model; the toggle's own state is then set back
// from the model.
#include <memory>
#include <optional>
#include <vector>

#include "base/Connection.h"
#include "ui/frame/model/OutputToggle.h"
#include "ui/kit/CapsuleButton.h"

namespace velmorant {

class AppSettings;
class KeepsFocusAcrossRestyle;
class OperatorActions;
class ScreenDirectory;
struct ProgramState;

class OutputToggleView : public CapsuleButton {
public:
    /// `screens` (none: this computer's) must outlive the view.
    OutputToggleView(OperatorActions& actions, ProgramState& program, AppSettings& settings,
                     ScreenDirectory* screens = nullptr, QWidget* parent = nullptr);
    ~OutputToggleView() override;

    const OutputToggle::ViewState& shown() const { return shown_; }
    void refresh();
    /// Draws the output as on or off by `on` instead of the model (none: the model again).
    void setPreviewOn(std::optional<bool> on);

protected:
    void changeEvent(QEvent* event) override;

private:
    /// The label's colour for the appearance the toggle is drawn in now.
    void applyInk();

    OperatorActions& actions_;
    ProgramState& program_;
    AppSettings& settings_;
    std::unique_ptr<ScreenDirectory> ownScreens_;
    ScreenDirectory* screens_ = nullptr;
    KeepsFocusAcrossRestyle* focusKeeper_ = nullptr;
    OutputToggle::ViewState shown_;
    bool everApplied_ = false;
    std::optional<bool> previewOn_;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
