/*
 * Pure decisions for the rolling buffer's upkeep: nothing here touches the disk or keeps state.
 * The frame from replayReaderFrame is suited to be readerFloor's replay argument.
 */
#include "engine/RecordingUpkeep.h"

namespace velmorant::RecordingUpkeep {

// With delay at 900, no replay and review at 450, the floor is 450. Presence is tested, not the
// value, so frame 0 counts as a real floor.
std::optional<int64_t> readerFloor(std::optional<int64_t> delayFrame, std::optional<int64_t> replayFrame,
                                   std::optional<int64_t> reviewFrame) {
    std::optional<int64_t> floor;
    for (const std::optional<int64_t>& frame : {delayFrame, replayFrame, reviewFrame})
        if (frame && (!floor || *frame < *floor)) floor = frame;
    return floor;
}

std::optional<int64_t> replayReaderFrame(std::optional<int64_t> showFrame, ProgramMode mode, bool angleRuns,
                                         bool archiveOpen) {
    if (mode == ProgramMode::live || angleRuns || archiveOpen) return std::nullopt;
    return showFrame;
}

bool isDroppedSegment(const std::filesystem::path& file, const std::filesystem::path& sessionFolder,
                      const SegmentIndex& index) {
    // Normalised without a trailing separator, so "a/b/" and "a/./b" name the same folder.
    const auto folderOf = [](const std::filesystem::path& path) {
        std::filesystem::path normal = path.lexically_normal();
        // Normalising "a/b/" keeps the trailing separator and leaves an empty filename; the parent
        // path is then "a/b".
        if (!normal.has_filename() && normal.has_parent_path()) normal = normal.parent_path();
        return normal;
    };
    // Files in other folders, subfolders included, are never reported as dropped. The comparison
    // is lexical, so links are not resolved, and a relative path does not match an absolute one.
    if (folderOf(file.parent_path()) != folderOf(sessionFolder)) return false;
    const std::filesystem::path normal = file.lexically_normal();
    for (const RecordingSegment& segment : index.segments)
        if (segment.url.lexically_normal() == normal) return false;
    return true;
}

}  // namespace velmorant::RecordingUpkeep
