#pragma once
// Where the defaults suites live: one JSON file per suite under $XDG_CONFIG_HOME/velmorant/
// (else ~/.config/velmorant/), named after the suite. Each suite file is opened once per
// process and shared, so every user of a suite sees the others' writes.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "settings/DefaultsStore.h"

namespace velmorant::DefaultsSuites {

/// The suite of test runs.
inline constexpr std::string_view testSuiteName = "com.torvanel.Velmorant.testhost";
/// The suite of snapshot runs, emptied when such a run first uses it.
inline constexpr std::string_view snapshotSuiteName = "com.torvanel.Velmorant.snapshot";

/// $XDG_CONFIG_HOME/velmorant, or ~/.config/velmorant when that is unset or not absolute.
std::filesystem::path folder();
/// `folder()` / (suite name + ".json").
std::filesystem::path file(std::string_view suiteName);
/// The process's one store of that suite file, opened on first use.
std::shared_ptr<DefaultsStore> open(std::string_view suiteName);

}  // namespace velmorant::DefaultsSuites
