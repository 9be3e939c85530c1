#include "engine/StatusPublication.h"

#include "engine/DisplayKeys.h"

namespace velmorant::StatusPublication {

namespace {

// The status with the figures that move without the interface showing them at once.
EngineStatus withoutFastFields(EngineStatus status) {
    status.liveFrame.reset();
    status.liveDate.reset();
    status.oldestFrame.reset();
    status.segmentCount = 0;
    status.disk = DiskStatus{};
    return status;
}

}  // namespace

bool publishEngine(ModelProperty<EngineStatus>& model, const EngineStatus& next, double now, PublishThrottles& throttles) {
    const EngineStatus& old = model();
    if (next == old) return false;
    const bool diskChanged = !(DiskDisplayKey::of(old.disk) == DiskDisplayKey::of(next.disk));
    bool write = false;
    if (!(withoutFastFields(old) == withoutFastFields(next))) {
        write = true;
        throttles.engineCounters.stamp(now);
        if (diskChanged) throttles.disk.stamp(now);
    } else if (next.segmentCount != old.segmentCount && throttles.engineCounters.isDue(now)) {
        write = true;
        throttles.engineCounters.stamp(now);
        if (diskChanged) throttles.disk.stamp(now);
    } else if (diskChanged && throttles.disk.isDue(now)) {
        write = true;
        throttles.disk.stamp(now);
    }
    if (write) model.set(next);
    return write;
}

bool publishEstimate(ModelProperty<std::optional<RecordingEstimate>>& model, const std::optional<RecordingEstimate>& next,
                     double now, PublishThrottle& throttle) {
    const std::optional<RecordingEstimate>& old = model();
    if (old == next) return false;
    if (old && next) {
        if (EstimateDisplayKey::of(*old) == EstimateDisplayKey::of(*next) || !throttle.isDue(now)) return false;
    }
    model.set(next);
    throttle.stamp(now);
    return true;
}

bool publishDiagnostics(ModelProperty<DiagnosticsSnapshot>& model, const DiagnosticsSnapshot& next, double now,
                        PublishThrottle& throttle) {
    if (next == model() || !throttle.isDue(now)) return false;
    throttle.stamp(now);
    model.set(next);
    return true;
}

void putLivePositions(ClocksSnapshot& clocks, const EngineStatus& status) {
    clocks.liveFrame = status.liveFrame;
    clocks.oldestFrame = status.oldestFrame;
    if (!status.liveFrame) {
        clocks.liveDate.reset();
        clocks.bufferHeldSeconds = 0;
        clocks.recordedSeconds = 0;
        return;
    }
    clocks.liveDate = status.liveDate;
    clocks.bufferHeldSeconds = status.bufferHeldSeconds();
    clocks.recordedSeconds = EngineStatus::frameSeconds(status.frameRate) * (double(*status.liveFrame) + 1);
}

std::optional<int64_t> readerFloor(std::optional<int64_t> delayFrame, std::optional<int64_t> replayFrame,
                                   std::optional<int64_t> reviewFrame) {
    std::optional<int64_t> floor;
    for (const std::optional<int64_t>& frame : {delayFrame, replayFrame, reviewFrame})
        if (frame && (!floor || *frame < *floor)) floor = frame;
    return floor;
}

bool isDroppedSegment(const std::filesystem::path& file, const std::filesystem::path& sessionFolder,
                      const SegmentIndex& index) {
    // Normalised without a trailing separator, so "a/b/" and "a/./b" name the same folder.
    const auto folderOf = [](const std::filesystem::path& path) {
        std::filesystem::path normal = path.lexically_normal();
        if (!normal.has_filename() && normal.has_parent_path()) normal = normal.parent_path();
        return normal;
    };
    if (folderOf(file.parent_path()) != folderOf(sessionFolder)) return false;
    const std::filesystem::path normal = file.lexically_normal();
    for (const RecordingSegment& segment : index.segments)
        if (segment.url.lexically_normal() == normal) return false;
    return true;
}

}  // namespace velmorant::StatusPublication
