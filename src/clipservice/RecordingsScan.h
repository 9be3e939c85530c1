#pragma once
// The recordings list read from the disk: one `RecordingSessionInfo` per folder named "Session …"
// directly inside the recording root, newest first. Runs off the main thread; touches nothing
// but the file system, which it only reads, and keeps nothing between runs: what it holds while
// it runs grows with the number of sessions, not with the files inside them.
//
// Bad input never stops a scan: an entry that cannot be listed drops out, a size that cannot be
// read counts 0, a "series.json" that cannot be read or decoded (larger than `seriesByteLimit`,
// malformed, a frame rate of 0) gives the format name "—", and links to folders under "Inputs"
// are not followed, so a link loop ends like any other tree.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "recording/RecordingSessionInfo.h"
#include "base/Json.h"

namespace velmorant {

class RecordingsScan {
public:
    /// Session folders begin with this (case-sensitive, the space included).
    static constexpr std::string_view sessionPrefix = "Session ";
    /// The folder of per-input recordings inside a session folder.
    static constexpr std::string_view inputsFolder = "Inputs";
    static constexpr std::string_view seriesFile = "series.json";
    /// A "series.json" larger than this is not read and counts as undecodable.
    static constexpr uint64_t seriesByteLimit = 1 << 20;
    /// The format name of a session whose series cannot be read.
    static constexpr std::string_view unknownFormat = "\u2014";
    /// Between the format's standard name and the codec's label.
    static constexpr std::string_view formatSeparator = " \u00b7 ";

    /// What the file system tells of a folder's dates; either may be missing.
    struct FolderTimes {
        std::optional<Date> birth;
        std::optional<Date> modified;
    };
    using TimesReader = std::function<FolderTimes(const std::filesystem::path&)>;

    /// The folder's birth and modification times from `statx` (the link itself for a link);
    /// birth is absent where the file system keeps none.
    static FolderTimes folderTimes(const std::filesystem::path& folder);

    /// The sessions of `root`, newest first (equal dates keep the root's listing order), or
    /// absent when the root cannot be listed. `current` is the folder of the recording in
    /// progress; `now` the moment of the scan.
    static std::optional<std::vector<RecordingSessionInfo>> scan(const std::filesystem::path& root,
                                                                  const std::optional<std::filesystem::path>& current,
                                                                  Date now, const TimesReader& times = folderTimes);

    /// "1080i59.94 · ProRes 422" from the folder's "series.json"; "—" when it cannot be read or
    /// decoded.
    static std::string formatName(const std::filesystem::path& folder);

    /// A session's date: its birth time; without one the date in its name ("Session
    /// yyyy-MM-dd HH.mm.ss", local time), then its modification time, then `now`. The name
    /// comes before the modification time because writing into the folder moves the latter.
    static Date sessionDate(const FolderTimes& times, std::string_view name, Date now);
};

}  // namespace velmorant
