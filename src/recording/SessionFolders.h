#pragma once
// The session folders of a recording root: "Session <start stamp>", numbered " (n)" from 2
// while the name is taken; made for a series with its "series.json"; and the purge of older
// ones, which only ever removes folders this system recorded.
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "capture/RecordingSeries.h"
#include "base/Json.h"

namespace velmorant {

class SessionFolders {
public:
    /// Removes a folder with its contents; throws std::filesystem::filesystem_error.
    using RemoveItem = std::function<void(const std::filesystem::path&)>;
    /// Whether the drive of a folder (which may not exist yet) is there.
    using DriveCheck = std::function<bool(const std::filesystem::path&)>;
    /// The `keeping` of the purge at every series start: one older session folder stays.
    static constexpr int keepingAtSeriesStart = 2;

    /// "Session " + the start stamp, numbered " (n)" from 2 while the name is taken.
    static std::filesystem::path sessionFolder(const std::filesystem::path& root, Date startDate);
    /// Standardized text of a folder path, as the purge compares folders.
    static std::string standardizedPath(const std::filesystem::path& folder);

    /// Makes `folder` and writes the series into it. Throws OperatorError when the drive is
    /// not there (its mount point left behind would put the recording on the system drive),
    /// else what making the folder or writing the file throws.
    static void make(const std::filesystem::path& folder, const RecordingSeries& series, const DriveCheck& driveIsThere);

    /// The folders a purge with `keep` and `keeping` removes, oldest first: those named
    /// "Session …" directly under `root` that hold a recording ("series.json" or the index),
    /// less every folder in `keep` (standardized paths) and the newest `keeping` − 1 of the rest.
    /// Never follows a link; empty when `root` cannot be listed.
    static std::vector<std::filesystem::path> purgeVictims(const std::filesystem::path& root,
                                                           const std::unordered_set<std::string>& keep, int keeping);
    /// Removes the `purgeVictims`, oldest first. Logs each removal and failure.
    static void purge(const std::filesystem::path& root, const std::unordered_set<std::string>& keep, int keeping,
                      const RemoveItem& removeItem);
};

}  // namespace velmorant
