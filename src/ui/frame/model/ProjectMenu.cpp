/*
 * Describes the project item from a name and an unsaved flag, and shows the project's file on the
 * desktop. derive treats a missing name as a show that was never saved, whatever the flag says.
 * reveal looks at the disk at the moment of the call.
 */
#include "ui/frame/model/ProjectMenu.h"

#include <system_error>

#include <QString>
#include <QtDBus/QDBusConnection>

#include "app/ProjectModel.h"
#include "ui/kit/model/FileManager.h"
#include "ui/kit/model/ShortcutText.h"

namespace velmorant {

ProjectMenu::ViewState ProjectMenu::derive(const ProjectMenu& in) {
    ViewState view;
    view.name = in.projectName.value_or("Untitled Show");
    view.edited = in.unsaved;
    const std::string saveKeys = shortcutText("Ctrl+Alt+S");
    if (!in.projectName)
        view.help = "This show is not saved as a project yet. Save Project (" + saveKeys +
                    ") keeps its inputs, overlays and switcher settings.";
    else if (in.unsaved)
        view.help = view.name + " has changes that are not saved. Save Project (" + saveKeys + ").";
    else
        view.help = view.name + " is saved.";
    view.accessible = "Project " + view.name + (in.unsaved ? ", edited" : "");
    // Depends on the name alone, not on the file being there; reveal handles a file that has gone.
    view.canReveal = in.projectName.has_value();
    return view;
}

ProjectMenu ProjectMenu::read(const ProjectModel& project, bool unsaved) { return {project.projectName(), unsaved}; }

void ProjectMenu::reveal(const std::filesystem::path& file, const QDBusConnection& bus,
                         std::function<bool(const QString&)> openFolder) {
    // Filled in first because both the reveal and the folder branch below use it.
    if (!openFolder) openFolder = [](const QString& folder) { return FileManager::open(folder); };
    std::error_code error;
    // The error_code form reports a failed lookup as false instead of throwing, so an unreadable
    // path falls through to the folder.
    if (std::filesystem::exists(file, error)) {
        FileManager::reveal(QString::fromStdString(file.string()), bus, {}, std::move(openFolder));
        return;
    }
    // The file was moved or deleted since it was saved: its folder, when that is still there.
    const std::filesystem::path folder = file.parent_path();
    if (!folder.empty() && std::filesystem::is_directory(folder, error))
        openFolder(QString::fromStdString(folder.string()));
}

}  // namespace velmorant
