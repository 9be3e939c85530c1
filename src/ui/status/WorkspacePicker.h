#pragma once
// The workspace choice as a small segmented control: one segment per workspace, in their order,
// each with its help; the selection is the stored current workspace ("deck.workspace", `live`
// when it holds no workspace). Choosing a segment switches through `WorkspaceSwitcher`, and the
// selection then follows what the switch stored, also after a choice in the Workspace menu.
// The deck's status bar shows it before its Settings button.
#include <functional>

#include "app/Workspace.h"
#include "base/Connection.h"
#include "ui/kit/SegmentedControl.h"

namespace velmorant {

class AppSettings;

class WorkspacePicker final : public SegmentedControl {
public:
    /// `settings`: where the current workspace is stored; `select`: switches to the chosen one.
    WorkspacePicker(AppSettings& settings, std::function<void(Workspace)> select, QWidget* parent = nullptr);
    /// Over the application's model, which the switch adjusts the deck focus of.
    template <class Model>
    explicit WorkspacePicker(Model& model, QWidget* parent = nullptr)
        : WorkspacePicker(
              model.settings(), [&model](Workspace workspace) { WorkspaceSwitcher::select(workspace, &model); },
              parent) {}
    /// The workspace the selection shows.
    Workspace selected() const;
    /// Shows the stored current workspace again.
    void refresh();

private:
    AppSettings& settings_;
    std::function<void(Workspace)> select_;
    Connection choices_;
    Connection selections_;
};

}  // namespace velmorant
