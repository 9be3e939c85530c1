/*
 * Turns a list of paths into import candidates and puts the outcome into words for the user.
 * expand keeps the given order and sends each directory through the recursive walk, which sorts
 * every folder with naturalLess before descending. Both flag files whose extension is on the
 * refused list instead of dropping them, so a caller can still report them. Folders that fail to
 * list go into the caller's problems list, and the remaining paths are still handled.
 */
#include "media/MediaImport.h"

#include <algorithm>
#include <cctype>

#include "media/MediaKind.h"

namespace velmorant {

std::string_view toString(MediaImportSkip::Reason reason) {
    switch (reason) {
    case MediaImportSkip::Reason::unsupportedFormat: return "format not supported";
    case MediaImportSkip::Reason::cannotOpen: return "can't be opened";
    case MediaImportSkip::Reason::duplicate: return "already in Media";
    }
    // Reached only by a value outside the enumeration. The switch has no default, so compilers can
    // warn when a new reason has no text.
    return "format not supported";
}

std::string MediaImportReport::summaryFor(int64_t addedCount, const std::vector<MediaImportSkip>& skipped) {
    constexpr size_t named = 8;
    std::string text = addedCount == 0 ? std::string("Nothing added.")
                                       : "Added " + std::to_string(addedCount) + " item" + (addedCount == 1 ? "" : "s") + ".";
    if (skipped.empty()) return text;
    text += " Skipped " + std::to_string(skipped.size()) + ": ";
    for (size_t i = 0; i < skipped.size() && i < named; ++i) {
        if (i > 0) text += ", ";
        text += skipped[i].name + " (" + std::string(toString(skipped[i].reason)) + ")";
    }
    // With 10 skips, eight are named and this adds ", and 2 more"; the number before the colon is
    // still 10.
    if (skipped.size() > named) text += ", and " + std::to_string(skipped.size() - named) + " more";
    return text + ".";
}

std::string MediaImportProgress::text() const {
    // One is added to name the file in hand: done 0 of 4 reads "Adding 1 of 4". The minimum keeps
    // done 4 of 4 from reading 5.
    return "Adding " + std::to_string(std::min(done + 1, total)) + " of " + std::to_string(total) + "\u2026";
}

namespace MediaImport {
namespace {

std::string lowerExtension(const std::filesystem::path& file) {
    auto ext = file.extension().string();
    if (!ext.empty()) ext.erase(0, 1);
    // The parameter is unsigned because std::tolower is undefined for the negative values a plain
    // char can hold in non-ASCII names.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

bool isUnsupportedContainer(const std::filesystem::path& file) {
    return unsupportedContainerExtensions().count(lowerExtension(file)) > 0;
}

// Symbolic links are looked at, never through: a link to a folder is not a folder here, so
// the walk cannot loop; a link to a file is a file.
// A folder nested deeper than this (only a bind mount of a parent makes one) is not entered.
constexpr int maxDepth = 64;

void walk(const std::filesystem::path& folder, std::vector<ImportFile>& into,
          std::vector<std::filesystem::path>* problems, int depth = 0) {
    if (depth > maxDepth) {
        if (problems) problems->push_back(folder);
        return;
    }
    std::error_code error;
    std::vector<std::filesystem::directory_entry> entries;
    std::filesystem::directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error)) {
        if (it->path().filename().string().starts_with(".")) continue;
        entries.push_back(*it);
    }
    // A listing that fails part way is reported and still used: the entries read before the error
    // are sorted and walked.
    if (error) {
        if (problems) problems->push_back(folder);
        if (entries.empty()) return;
    }
    // Directory order is unspecified, so sorting makes the result repeatable. Files and subfolders
    // are sorted together, which puts a subfolder's files at its own place among its siblings.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return naturalLess(a.path().filename().string(), b.path().filename().string());
    });
    for (const auto& entry : entries) {
        std::error_code statusError;
        // symlink_status describes the link itself, and the second test asks for its target. A
        // broken link passes both tests and is judged by its own name.
        const auto status = entry.symlink_status(statusError);
        if (!statusError && std::filesystem::is_directory(status)) {
            walk(entry.path(), into, problems, depth + 1);
        } else if (!statusError && std::filesystem::is_symlink(status) &&
                   std::filesystem::is_directory(std::filesystem::status(entry.path(), statusError))) {
            continue;
        } else if (isUnsupportedContainer(entry.path())) {
            // Tested before kindFor, whose table also holds mkv, avi and webm and would let them
            // through as importable.
            into.push_back({entry.path(), true});
        } else if (kindFor(entry.path())) {
            into.push_back({entry.path(), false});
        }
    }
}

}  // namespace

const std::set<std::string>& unsupportedContainerExtensions() {
    static const std::set<std::string> extensions{"mkv", "webm", "avi", "flv", "wmv",
                                                  "mka", "ogv",  "rm",  "rmvb", "vob"};
    return extensions;
}

std::vector<ImportFile> expand(const std::vector<std::filesystem::path>& urls,
                               std::vector<std::filesystem::path>* problems) {
    std::vector<ImportFile> files;
    for (const auto& url : urls) {
        std::error_code error;
        // status follows links, so a link to a folder is walked when it is given directly, unlike
        // one met inside a walk.
        if (std::filesystem::is_directory(std::filesystem::status(url, error)) && !error) {
            walk(url, files, problems);
        } else {
            files.push_back({url, isUnsupportedContainer(url)});
        }
    }
    return files;
}

bool naturalLess(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            size_t ie = i, je = j;
            while (ie < a.size() && digit(a[ie])) ++ie;
            while (je < b.size() && digit(b[je])) ++je;
            // Digit runs are compared as text, so a long number cannot overflow. Without leading
            // zeros the longer run is the larger: "2" against "10" is decided by length 1 < 2, and
            // "007" equals "7". One digit is kept, so "000" becomes "0".
            auto x = a.substr(i, ie - i), y = b.substr(j, je - j);
            while (x.size() > 1 && x[0] == '0') x.remove_prefix(1);
            while (y.size() > 1 && y[0] == '0') y.remove_prefix(1);
            if (x.size() != y.size()) return x.size() < y.size();
            if (x != y) return x < y;
            i = ie;
            j = je;
            continue;
        }
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[j]));
        if (ca != cb) return ca < cb;
        ++i;
        ++j;
    }
    // At least one name is used up here, and the one with less left comes first: "clip" before
    // "clip 2".
    if ((a.size() - i) != (b.size() - j)) return (a.size() - i) < (b.size() - j);
    return a < b;  // equal but for case or leading zeros: a fixed order all the same
}

std::string pathKey(const std::filesystem::path& url) {
    std::error_code error;
    // weakly_canonical accepts a path whose last parts do not exist, so a missing file gets a key
    // too. On an error the key is the normalised text with links unresolved.
    auto canonical = std::filesystem::weakly_canonical(std::filesystem::absolute(url, error), error);
    if (error) return url.lexically_normal().string();
    return canonical.string();
}

}  // namespace MediaImport
}  // namespace velmorant
