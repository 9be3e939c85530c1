#pragma once
// The workspace choice as a small segmented control: one segment per workspace, in their order,
// each with its help; the selection is the stored current workspace ("deck.workspace", `live`
// when it holds no workspace). Choosing a segment switches through `WorkspaceSwitcher`, and the
// selection then follows what the switch stored, also after a choice in the Workspace menu.
// The deck's status bar shows it before its Settings button.
#include "base/Connection.h"
#include "ui/kit/SegmentedControl.h"

namespace velmorant {

class AppState;
enum class Workspace;

class WorkspacePicker final : public SegmentedControl {
public:
    explicit WorkspacePicker(AppState& state, QWidget* parent = nullptr);
    /// The workspace the selection shows.
    Workspace selected() const;
    /// Shows the stored current workspace again.
    void refresh();

private:
    AppState& state_;
    Connection choices_;
    Connection selections_;
};

}  // namespace velmorant
