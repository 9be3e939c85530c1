/*
 * Fields that rarely move are copied as they are, while byte counts and remaining times go through
 * DisplayBucket first, so statuses that differ only below the displayed precision compare equal.
 */
#include "app/DisplayKeys.h"

#include "app/DisplayBucket.h"

namespace velmorant {

// With 123,456,789,012 bytes free the bucket is 3,001,230 (GB, 123.0); writing another 300 MB
// leaves the key equal.
DiskDisplayKey DiskDisplayKey::of(const DiskStatus& disk) {
    return DiskDisplayKey{disk.volumeName,
                          disk.path,
                          disk.capacityBytes,
                          disk.isAvailable,
                          DisplayBucket::bytes(disk.freeBytes),
                          disk.nominalBytesPerSecond,
                          disk.measuredWriteSpeed,
                          DisplayBucket::minutes(disk.estimatedRemainingSeconds),
                          disk.warnings};
}

EstimateDisplayKey EstimateDisplayKey::of(const RecordingEstimate& estimate) {
    const RecordingEstimate::Inputs& in = estimate.inputs;
    // 119 seconds left counts as minute 1. The buffer held enters only as present or absent, so
    // its growth alone never changes the key.
    return EstimateDisplayKey{DisplayBucket::minutes(estimate.secondsLeft()),
                              DisplayBucket::bytes(in.freeBytes),
                              DisplayBucket::bytes(in.reclaimableBytes),
                              DisplayBucket::bytes(estimate.shortfallBytes()),
                              in.minimumFreeBytes,
                              in.bytesPerSecond,
                              in.bufferSeconds,
                              in.recordsProgram,
                              in.bufferHeldSeconds.has_value()};
}

}  // namespace velmorant
