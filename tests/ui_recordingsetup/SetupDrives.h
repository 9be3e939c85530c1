#pragma once
// The drives of the recording setup's rule and section tests: the start-up drive and a
// removable one.
#include "recording/RecordingDrives.h"

namespace velmorant::test {

inline RecordingDrive bootDrive() {
    RecordingDrive d;
    d.url = "/";
    d.name = "System";
    d.isBoot = d.isInternal = true;
    d.freeBytes = 120'000'000'000;
    return d;
}

inline RecordingDrive mediaDrive() {
    RecordingDrive d;
    d.url = "/media/show/Media SSD";
    d.name = "Media SSD";
    d.isRemovable = true;
    d.freeBytes = 1'500'000'000;
    return d;
}

}  // namespace velmorant::test
