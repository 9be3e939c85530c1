#pragma once
// The recording's promise, checked from the drive: every frame number an index claims decodes
// as that very picture, and nothing else is claimed.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "recording/SegmentIndex.h"

namespace velmorant::test {

struct ClaimReport {
    /// Frame numbers the index claims (held by a segment that has not failed).
    int64_t claimed = 0;
    /// Frame numbers inside segment ranges listed as missing.
    int64_t missing = 0;
    /// What does not hold, one line each (empty when the promise holds).
    std::vector<std::string> problems;
};

/// Decodes each segment of `index` with `decode` (presentation time → the picture's code) and
/// compares every frame number in each segment's range with `expected` (the code frame f must
/// decode as): a held frame must decode as itself, a missing one must not be in the file.
ClaimReport checkClaims(const SegmentIndex& index,
                        const std::function<std::map<int64_t, int>(const std::filesystem::path&)>& decode,
                        const std::function<int(int64_t frame)>& expected);

}  // namespace velmorant::test
