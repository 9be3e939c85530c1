#pragma once
// The value records of a media import and the pure steps around it: expanding dropped files
// and folders into candidates, the path key that recognises one file, the operator's summary
// and the progress caption.
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/Uuid.h"

namespace velmorant {

struct MediaImportSkip {
    enum class Reason { unsupportedFormat, cannotOpen, duplicate };
    std::string name;
    Reason reason = Reason::unsupportedFormat;
    bool operator==(const MediaImportSkip&) const = default;
};
/// "format not supported", "can't be opened", "already in Media".
std::string_view toString(MediaImportSkip::Reason reason);

struct MediaImportReport {
    std::vector<Uuid> added;
    std::vector<MediaImportSkip> skipped;
    std::string summary;
    std::vector<Uuid> inLibrary;
    bool operator==(const MediaImportReport&) const = default;

    /// "Added 2 items. Skipped 1: a.mkv (format not supported)."; at most 8 skips named.
    static std::string summaryFor(int64_t addedCount, const std::vector<MediaImportSkip>& skipped);
};

struct MediaImportProgress {
    int64_t done = 0;
    int64_t total = 0;
    bool operator==(const MediaImportProgress&) const = default;
    /// "Adding 1 of 4…".
    std::string text() const;
};

namespace MediaImport {

struct ImportFile {
    std::filesystem::path url;
    /// Known before probing not to be importable.
    bool unsupported = false;
    bool operator==(const ImportFile&) const = default;
};

/// "mkv", "webm", "avi", "flv", "wmv", "mka", "ogv", "rm", "rmvb", "vob".
const std::set<std::string>& unsupportedContainerExtensions();

/// Folders are walked (dot-names skipped, symbolic links to folders never followed, files of no
/// media kind dropped, entries in natural order); anything else is a candidate as given.
/// `problems` receives the folders that could not be listed.
std::vector<ImportFile> expand(const std::vector<std::filesystem::path>& urls,
                               std::vector<std::filesystem::path>* problems = nullptr);

/// Case-insensitive, runs of digits compared by value: "clip 2" < "clip 10" < "Clip 11".
bool naturalLess(std::string_view a, std::string_view b);

/// The canonical path with links resolved. Letter case counts, as it does on Linux volumes.
std::string pathKey(const std::filesystem::path& url);

}  // namespace MediaImport
}  // namespace velmorant
