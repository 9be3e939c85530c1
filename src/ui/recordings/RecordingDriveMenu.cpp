/*
 * Offers the drives as checkable items plus a folder chooser, and writes the choice to the
 * recording root setting. `setDrives` stores the inputs and fills the menu when they differ from
 * the last ones; `aboutToShow` fills it again from the same stored values. A choice changes only
 * the setting, never `root_`, so the ticks move once `setDrives` is called with the new folder.
 */
#include "ui/recordings/RecordingDriveMenu.h"

#include <QMenu>

#include "settings/AppSettings.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/recordings/RecordingDestination.h"
#include "ui/kit/InspectorPane.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/recordings/model/RecordingDriveMenuRules.h"

namespace velmorant {

RecordingDriveMenu::RecordingDriveMenu(AppSettings& settings, const QString& title, QWidget* parent,
                                       ChooseFolder choose)
    : QToolButton(parent), settings_(settings), choose_(std::move(choose)) {
    if (!choose_)
        choose_ = [this](const std::filesystem::path& from) {
            // `window()` is asked when the chooser runs, so the dialog belongs to whichever window
            // holds the button by then.
            return RecordingDestination::folderChooser(window())(from);
        };
    setText(title);
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    styleChromeButton(this, false);
    menu_ = new QMenu(this);
    setMenu(menu_);
    // The menu opens with the palette of the window it opens from, which may have changed
    // appearance since it was filled: its symbols are drawn again in that window's ink.
    connect(menu_, &QMenu::aboutToShow, this, [this] { rebuild(); });
    setDrives({}, {}, false);
}

std::filesystem::path RecordingDriveMenu::folderOn(const RecordingDrive& drive) {
    return RecordingDestination::defaultFolder(drive, AppSettings::defaultRecordingRoot());
}

void RecordingDriveMenu::setDrives(const std::vector<RecordingDrive>& drives,
                                   const std::filesystem::path& recordingRoot, bool recording) {
    // With `built_` false the first call always goes through. The constructor's own call passes an
    // empty list, an empty path and false, which equal the fields' initial values and would
    // otherwise leave the button without tooltip or items.
    if (built_ && drives == drives_ && recordingRoot == root_ && recording == recording_) return;
    drives_ = drives;
    root_ = recordingRoot;
    recording_ = recording;
    built_ = true;
    setEnabled(!recording);
    setToolTip(recording ? "Stop recording to change where and how Velmorant Vazaro records."
                         : "Change Drive. Choose the drive or folder Velmorant Vazaro records into.");
    rebuild();
}

void RecordingDriveMenu::rebuild() {
    // Clearing deletes the actions the menu owns, and their connections go with them, so the raw
    // `item` captured below cannot outlive its action.
    menu_->clear();
    const QColor ink = Theme::primary(colorSchemeOf(this));
    for (const RecordingDrive& drive : drives_) {
        QAction* item = menu_->addAction(RecordingDriveMenuRules::itemText(drive));
        item->setIcon(QIcon(SymbolIcon::pixmap(RecordingDriveMenuRules::driveSymbol(drive), 16, ink)));
        item->setCheckable(true);
        // Ticked only when recording goes to the drive's own default folder.
        const bool current = RecordingDestination::isSameFolder(folderOn(drive), root_);
        item->setChecked(current);
        // The drive is captured by value because `drives_` may be replaced; `current` is the
        // answer at the time of filling.
        connect(item, &QAction::triggered, this, [this, drive, item, current] {
            // Unticking the drive in use changes nothing.
            if (current) {
                // Qt has already toggled a checkable action when `triggered` arrives, so the tick
                // is put back.
                item->setChecked(true);
                return;
            }
            settings_.recordingRootURL.set(folderOn(drive));
        });
    }
    menu_->addSeparator();
    QAction* other = menu_->addAction(QStringLiteral("Other Folder\u2026"));
    connect(other, &QAction::triggered, this, [this] {
        // A cancelled chooser returns nothing and leaves the setting as it was.
        if (const auto chosen = choose_(root_)) settings_.recordingRootURL.set(*chosen);
    });
}

}  // namespace velmorant
