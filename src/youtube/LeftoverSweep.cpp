/*
 * Walks one folder level and deletes the entries that pass the name, kind and age tests in that
 * order, skipping to the next entry when a date cannot be read.
 */
#include "youtube/LeftoverSweep.h"

namespace velmorant {

size_t LeftoverSweep::run(const std::filesystem::path& folder, std::chrono::system_clock::time_point now) const {
    size_t removed = 0;
    std::error_code ec;
    std::filesystem::directory_iterator entries(folder, ec);
    if (ec) return 0;
    for (const auto& entry : entries) {
        if (!matches(entry.path().filename().string())) continue;
        std::error_code e;
        if (filesOnly && !entry.is_regular_file(e)) continue;
        const auto written = std::filesystem::last_write_time(entry.path(), e);
        if (e) continue;
        const auto writtenAt = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
            std::chrono::file_clock::to_sys(written));
        if (now - writtenAt <= age) continue;
        // remove_all reports failure as the largest unsigned value, which is above zero, so the
        // error code must be tested too.
        if (std::filesystem::remove_all(entry.path(), e) > 0 && !e) ++removed;
    }
    return removed;
}

}  // namespace velmorant
