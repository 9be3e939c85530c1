#pragma once
// Where recordings go: the rules that tie a drive to its recording folder. A drive records into
// its default folder: the standard recordings folder itself on the start-up drive, a folder of
// that name at the top of any other drive. Two folders are the same when their standardized
// paths are equal.
#include <filesystem>
#include <future>
#include <vector>

#include "recording/RecordingDrives.h"

namespace velmorant::RecordingDestination {

/// Lists the drives on a thread of its own (the scan may block on slow volumes); the future
/// gives the list.
std::future<std::vector<RecordingDrive>> loadDrives();

/// The folder a recording on `drive` goes to, for the standard recordings folder `standardRoot`.
std::filesystem::path defaultFolder(const RecordingDrive& drive, const std::filesystem::path& standardRoot);
/// Whether `a` and `b` name the same folder once standardized ("." and ".." resolved).
bool isSameFolder(const std::filesystem::path& a, const std::filesystem::path& b);
/// Whether `url` is the default folder of the listed drive that holds it.
bool isDefaultFolder(const std::filesystem::path& url, const std::vector<RecordingDrive>& drives,
                     const std::filesystem::path& standardRoot);

}  // namespace velmorant::RecordingDestination
