#pragma once
// "edits.json" in a recording's session folder: one JSON array of edit decisions in the order
// they were applied (the order matters: a later restore wins over an earlier removal).
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/Json.h"
#include "delay/EditDecision.h"

namespace velmorant::EditListFile {

inline constexpr const char* fileName = "edits.json";

/// The array as written: keys sorted, dates at whole seconds; an empty list is `[]`.
nlohmann::json toJson(const std::vector<EditDecision>& decisions);
/// Every element must decode; one that does not fails the whole list (JsonDecodeError).
std::vector<EditDecision> decisionsFromJson(const nlohmann::json& json, Date readingTime);

/// Replaces "edits.json" in `folder` atomically (pretty-printed). Throws
/// std::filesystem::filesystem_error on failure; the old file is then untouched.
void write(const std::vector<EditDecision>& decisions, const std::filesystem::path& folder);

/// The edit list saved in `folder`. A missing file is an empty list. A file that cannot be
/// read or decoded also counts as an empty list (a list is only as valid as its decisions),
/// but that is logged as a warning naming the file and the error: the recording would then air
/// material the operator removed.
std::vector<EditDecision> read(const std::filesystem::path& folder,
                               Date readingTime = std::chrono::system_clock::now());

}  // namespace velmorant::EditListFile
