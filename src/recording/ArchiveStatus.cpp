#include "recording/ArchiveStatus.h"

#include <chrono>

#include "base/MediaTime.h"
#include "recording/ArchivedRecording.h"

namespace velmorant {

ArchiveStatus ArchiveStatus::of(const ArchivedRecording& archive) {
    const SegmentIndex& index = archive.segmentIndex();
    ArchiveStatus status;
    status.name = archive.name();
    status.url = archive.directory();
    status.seriesID = archive.series().id;
    status.startDate = archive.series().startDate;
    status.format = archive.series().format;
    // An opened archive always has both ends (it does not open otherwise).
    status.range = FrameRange{index.oldestFrame().value_or(0), index.newestFrame().value_or(-1)};
    status.segmentCount = int64_t(index.segments.size());
    status.markerCount = archive.markerCount();
    status.editCount = archive.editCount();
    status.hasProgramMovie = archive.programMovieURL().has_value();
    return status;
}

double ArchiveStatus::durationSeconds() const {
    if (!format.frameRate.isValid()) return 0;
    // In double: the bounds come from a file and their difference may not fit 64 bits.
    double frames = double(range.upperBound) - double(range.lowerBound) + 1;
    return frames * double(format.frameRate.duration) / double(format.frameRate.timescale);
}

EngineStatus ArchiveStatus::engineStatus() const {
    EngineStatus status;
    status.deviceName = "Archive";
    status.inputName = name;
    status.format = format;
    status.frameRate = format.frameRate;
    status.hasFrames = true;
    status.oldestFrame = range.lowerBound;
    status.liveFrame = range.upperBound;
    status.seriesID = seriesID;
    status.seriesStartDate = startDate;
    status.segmentCount = segmentCount;
    status.bufferConfiguredSeconds = durationSeconds();
    // A damaged rate gives no date rather than a division by zero.
    const FrameRate& rate = format.frameRate;
    if (!rate.isValid()) return status;
    // In whole nanoseconds (71.96 s is not exact as a double), clamped to the dates a Date can
    // hold: the frame number comes from a file.
    __int128 nanos = __int128(range.upperBound) * rate.duration * 1'000'000'000;
    __int128 since = __int128(std::chrono::duration_cast<std::chrono::nanoseconds>(startDate.time_since_epoch()).count());
    int64_t live = divideRoundingHalfAway(since * rate.timescale + nanos, rate.timescale);
    status.liveDate = Date(std::chrono::duration_cast<Date::duration>(std::chrono::nanoseconds(live)));
    return status;
}

}  // namespace velmorant
