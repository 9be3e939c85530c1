#include "recording/RecordingDestination.h"

namespace velmorant::RecordingDestination {

std::future<std::vector<RecordingDrive>> loadDrives() {
    return std::async(std::launch::async, [] { return RecordingDrives::available(); });
}

}  // namespace velmorant::RecordingDestination
