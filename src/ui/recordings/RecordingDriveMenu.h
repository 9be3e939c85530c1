#pragma once
// The pull-down that moves recording to another drive: one check item per drive (its name and
// free space, ticked for the drive whose default folder is the recording folder), then "Other Folder…".
// Choosing a drive sets the recording folder: the default folder on the start-up drive, a
// folder of the same name at the top of any other drive. Disabled while recording. Its items'
// texts and symbols are RecordingDriveMenuRules.
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include <QToolButton>

#include "recording/RecordingDrives.h"
#include "ui/recordings/RecordingDestination.h"

class QMenu;

namespace velmorant {

class AppSettings;

class RecordingDriveMenu : public QToolButton {
public:
    /// Asks for a folder, starting at the given one; none: cancelled.
    using ChooseFolder = RecordingDestination::ChooseFolder;

    RecordingDriveMenu(AppSettings& settings, const QString& title, QWidget* parent = nullptr,
                       ChooseFolder choose = {});

    /// The drives to offer, the recording folder and whether a recording runs.
    void setDrives(const std::vector<RecordingDrive>& drives, const std::filesystem::path& recordingRoot,
                   bool recording);
    /// The folder a recording on `drive` goes to.
    static std::filesystem::path folderOn(const RecordingDrive& drive);
    QMenu* driveMenu() const { return menu_; }

private:
    void rebuild();

    AppSettings& settings_;
    ChooseFolder choose_;
    QMenu* menu_;
    std::vector<RecordingDrive> drives_;
    std::filesystem::path root_;
    bool recording_ = false;
    bool built_ = false;
};

}  // namespace velmorant
