#pragma once
// Where recordings go: the rules that tie a drive to its recording folder.
#include <future>
#include <vector>

#include "recording/RecordingDrives.h"

namespace velmorant::RecordingDestination {

/// Lists the drives on a thread of its own (the scan may block on slow volumes); the future
/// gives the list.
std::future<std::vector<RecordingDrive>> loadDrives();

}  // namespace velmorant::RecordingDestination
