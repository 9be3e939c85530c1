#pragma once
// The operator's alert title of a finished drive speed test.
#include <string>

namespace velmorant {

/// "Write speed: 123 MB/s": whole megabytes (10^6 bytes) per second, rounded.
std::string writeSpeedTitle(double bytesPerSecond);

}  // namespace velmorant
