#include "recording/SessionFolders.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "base/OperatorError.h"
#include "capture/TimeFormatter.h"
#include "diagnostics/AppLog.h"
#include "recording/ErrorText.h"
#include "recording/SegmentIndex.h"

namespace velmorant {

namespace fs = std::filesystem;

fs::path SessionFolders::sessionFolder(const fs::path& root, Date startDate) {
    const std::string base = "Session " + TimeFormatter::sessionStamp(startDate);
    fs::path candidate = root / base;
    std::error_code ec;
    for (int n = 2; fs::exists(fs::symlink_status(candidate, ec)); ++n) candidate = root / fmt::format("{} ({})", base, n);
    return candidate;
}

std::string SessionFolders::standardizedPath(const fs::path& folder) {
    std::error_code ec;
    fs::path absolute = fs::absolute(folder, ec);
    if (ec) absolute = folder;
    std::string text = absolute.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

void SessionFolders::make(const fs::path& folder, const RecordingSeries& series, const DriveCheck& driveIsThere) {
    // A drive that went away leaves its mount point behind as a plain folder of the system
    // drive; making the session there would record to the wrong disk.
    if (!driveIsThere(folder)) throw OperatorError("The recording drive is not available.");
    fs::create_directories(folder);
    // In the record's own order of fields: a plain JSON value would sort the keys.
    writeFileAtomically(folder / "series.json", toJson(series).dump(2) + "\n");
}

std::vector<fs::path> SessionFolders::purgeVictims(const fs::path& root, const std::unordered_set<std::string>& keep,
                                                  int keeping) {
    std::error_code ec;
    fs::directory_iterator it(root, ec);
    if (ec) return {};
    std::vector<fs::path> candidates;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return {};
        const fs::path path = it->path();
        if (!path.filename().string().starts_with("Session ")) continue;
        // Never follow a link out of the root, and only ever delete folders this system
        // recorded: a recording root may be a folder the operator keeps other things in.
        std::error_code statusError;
        auto status = fs::symlink_status(path, statusError);
        if (statusError || !fs::is_directory(status)) continue;
        std::error_code markerError;
        bool isRecording = fs::is_regular_file(fs::symlink_status(path / "series.json", markerError)) ||
                           fs::is_regular_file(fs::symlink_status(path / SegmentIndex::fileName, markerError));
        if (!isRecording) continue;
        if (keep.contains(standardizedPath(path))) continue;
        candidates.push_back(path);
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
    const size_t kept = size_t(std::max(keeping - 1, 0));
    candidates.resize(candidates.size() > kept ? candidates.size() - kept : 0);
    return candidates;
}

void SessionFolders::purge(const fs::path& root, const std::unordered_set<std::string>& keep, int keeping,
                           const RemoveItem& removeItem) {
    for (const fs::path& folder : purgeVictims(root, keep, keeping)) {
        const std::string name = folder.filename().string();
        try {
            removeItem(folder);
            AppLog::shared().notice(LogCategory::storage, [&] { return "Removed old session folder " + name; });
        } catch (const std::exception& error) {
            std::string text = errorText(error);
            AppLog::shared().warning(LogCategory::storage,
                                     [&] { return "Could not remove old session " + name + ": " + text; });
        }
    }
}

}  // namespace velmorant
