#pragma once
// Values the toolbar items' tests share: a name longer than any item has room for, and an
// interlaced HD format.
#include <string>

#include "capture/CaptureFormat.h"

namespace velmorant::test {

inline const std::string longName = std::string(500, 'a') + std::string(500, 'z');

inline CaptureFormat format1080i5994() {
    CaptureFormat format;
    format.width = 1920;
    format.height = 1080;
    format.frameRate = FrameRate(1001, 30000);
    format.scanMode = ScanMode::interlacedUpperFieldFirst;
    return format;
}

}  // namespace velmorant::test
