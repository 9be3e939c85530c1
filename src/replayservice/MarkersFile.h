#pragma once
// "markers.json" of a session folder: the operator's markers on that session's recording, as
// one pretty-printed JSON array in list order, every object with its eight keys sorted, the
// ids in upper case and the dates as ISO-8601 UTC whole seconds. The file is always replaced
// whole (temporary file, fsync, rename), never changed in place.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "replay/ReplayMarker.h"

namespace velmorant::MarkersFile {

/// The file's text for `markers`.
std::string encode(const std::vector<ReplayMarker>& markers);
/// The markers of a stored list; empty when it is no array or any element is malformed (a
/// missing key, a wrong type, an unknown category, a malformed date or id, a date with a
/// fraction of a second).
std::vector<ReplayMarker> decode(const nlohmann::json& list);
/// Replaces `folder`'s "markers.json" with `markers`. Throws std::filesystem::filesystem_error;
/// the old file is then as it was.
void write(const std::filesystem::path& folder, const std::vector<ReplayMarker>& markers);

}  // namespace velmorant::MarkersFile
