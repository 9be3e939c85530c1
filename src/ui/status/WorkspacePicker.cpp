/*
 * Fills a segmented control from `allWorkspaces` and uses a segment's index as the index into that
 * array, so titles, help and selection have to share its order. A choice goes out through
 * `select_`, then `refresh()` reads the stored workspace back into the control. A switch made
 * elsewhere arrives through `WorkspaceSwitcher::selected()` and takes the same way back.
 */
#include "ui/status/WorkspacePicker.h"

#include "app/Workspace.h"
#include "settings/AppSettings.h"
#include "ui/kit/model/Fonts.h"

namespace velmorant {

namespace {

QStringList pickerTitles() {
    QStringList titles;
    for (Workspace workspace : allWorkspaces) titles << QString::fromUtf8(info(workspace).pickerTitle);
    return titles;
}

QStringList workspaceHelp() {
    QStringList help;
    for (Workspace workspace : allWorkspaces) help << QString::fromUtf8(info(workspace).help);
    return help;
}

}  // namespace

WorkspacePicker::WorkspacePicker(AppSettings& settings, std::function<void(Workspace)> select, QWidget* parent)
    : SegmentedControl(pickerTitles(), parent), settings_(settings), select_(std::move(select)) {
    setFont(Fonts::subheadline());
    setAccessibleName("Workspace");
    setToolTip(QString::fromUtf8(WorkspaceLayout::pickerHelp));
    setSegmentHelp(workspaceHelp());
    choices_ = connectChange([this](int index) {
        select_(allWorkspaces.at(size_t(index)));
        // The stored value decides, whatever the switch made of the choice.
        refresh();
    });
    selections_ = WorkspaceSwitcher::selected().connect([this] { refresh(); });
    refresh();
}

// An index outside the array makes `at` throw instead of reading past its end.
Workspace WorkspacePicker::selected() const { return allWorkspaces.at(size_t(currentIndex())); }

void WorkspacePicker::refresh() {
    const Workspace current = WorkspaceSwitcher::current(*settings_.defaults());
    // Without a match the selection stays as it was.
    for (size_t n = 0; n < allWorkspaces.size(); ++n)
        if (allWorkspaces[n] == current) setCurrentIndex(int(n));
}

}  // namespace velmorant
