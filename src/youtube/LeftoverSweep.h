#pragma once
// Removing what interrupted runs left in a folder: entries whose name matches and whose
// modification date lies more than a given age before "now".
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace velmorant {

struct LeftoverSweep {
    std::function<bool(const std::string& name)> matches;
    std::chrono::seconds age{12 * 3600};
    /// Plain files only (folders and other kinds are left alone); otherwise folders go with
    /// their contents.
    bool filesOnly = false;

    /// One level of `folder`, hidden names included; answers how many entries went. Never
    /// throws: an unreadable folder, unreadable dates and failed removals are skipped.
    size_t run(const std::filesystem::path& folder, std::chrono::system_clock::time_point now) const;
};

}  // namespace velmorant
