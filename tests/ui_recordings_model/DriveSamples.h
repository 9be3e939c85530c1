#pragma once
// The recording drive the drive box's tests start from: available, 2 TB with 1.2 TB free.
#include "recording/DiskStatus.h"

namespace velmorant {

inline DiskStatus readyDisk() {
    DiskStatus disk;
    disk.volumeName = "Media SSD";
    disk.path = "/media/show/Media SSD/Recordings";
    disk.capacityBytes = 2'000'000'000'000;
    disk.freeBytes = 1'200'000'000'000;
    disk.isAvailable = true;
    disk.nominalBytesPerSecond = 220'000'000;
    return disk;
}

}  // namespace velmorant
