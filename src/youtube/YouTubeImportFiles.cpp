// The importer's file names, the reservation of the final name and the launch-time sweep of
// leftovers.
#include <fcntl.h>
#include <unistd.h>

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "diagnostics/AppLog.h"
#include "youtube/LeftoverSweep.h"
#include "youtube/YTDLP.h"
#include "youtube/YouTubeImporter.h"

namespace velmorant {

namespace {

// Covers the path separators, characters that other systems refuse in file names, line breaks, and
// invisible control and format characters.
bool isForbidden(UChar32 c) {
    switch (c) {
    case '/': case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|': return true;
    // U+2028 and U+2029 have to be listed: Unicode files them as separators, so the category test
    // below would let them through.
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029: return true;
    default: break;
    }
    const auto type = u_charType(c);
    return type == U_CONTROL_CHAR || type == U_FORMAT_CHAR;
}

// Unlike the joining step, which knows only the plain space, this also covers wide and no-break
// spaces.
bool isSpaceOrTab(UChar32 c) { return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR; }

// Length in bytes as stored on disk; UnicodeString itself counts UTF-16 units.
size_t utf8Length(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out.size();
}

/// Steps of the file name: forbidden characters become spaces, runs of spaces one, leading dots
/// go, at most 120 characters within the byte budget, white space trimmed at the ends.
std::string boundedName(std::string_view title) {
    const auto input = icu::UnicodeString::fromUTF8(icu::StringPiece(title.data(), int32_t(title.size())));
    icu::UnicodeString replaced;
    for (int32_t i = 0; i < input.length();) {
        const UChar32 c = input.char32At(i);
        // A space instead of nothing keeps words apart: "a/b" becomes "a b", not "ab".
        replaced.append(isForbidden(c) ? UChar32(' ') : c);
        // Moves by whole code points, so a surrogate pair is never split.
        i = input.moveIndex32(i, 1);
    }
    icu::UnicodeString joined;
    for (int32_t i = 0; i < replaced.length();) {
        while (i < replaced.length() && replaced.charAt(i) == u' ') ++i;
        int32_t end = i;
        while (end < replaced.length() && replaced.charAt(end) != u' ') ++end;
        if (end > i) {
            // A space is added only between words, so "  a:  b " ends up as "a b".
            if (!joined.isEmpty()) joined.append(u' ');
            joined.append(replaced, i, end - i);
        }
        i = end;
    }
    // Counted after the joining, so blanks in front of the dots cannot shield them: " ..x" becomes
    // "x".
    int32_t dots = 0;
    while (dots < joined.length() && joined.charAt(dots) == u'.') ++dots;
    joined.remove(0, dots);

    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // Without the ICU data the name is empty, and sanitizedTitle goes on to its fallbacks.
    if (U_FAILURE(status)) return {};
    // The iterator refers to this text, which must not change while it runs; the cut therefore
    // waits until after the loop.
    characters->setText(joined);
    size_t count = 0, bytes = 0;
    int32_t kept = 0;
    for (int32_t start = characters->first(), end = characters->next(); end != icu::BreakIterator::DONE;
         start = end, end = characters->next()) {
        if (count == YouTubeImporter::nameCharacterLimit) break;
        const icu::UnicodeString character(joined, start, end - start);
        UErrorCode s = U_ZERO_ERROR;
        // Some file systems store names decomposed, which can take more bytes: "é" has 2 composed
        // and 3 decomposed. The larger size is the one charged.
        const auto decomposed = nfd->normalize(character, s);
        const size_t size = std::max(utf8Length(character), U_SUCCESS(s) ? utf8Length(decomposed) : 0);
        // Stops at the last whole character that fits. With a base of at most 200 bytes, the
        // longest numbered name, ending in " 999.mp4", has 208 bytes and stays below the common
        // limit of 255.
        if (bytes + size > YouTubeImporter::nameByteBudget) break;
        bytes += size;
        ++count;
        kept = end;
    }
    joined.truncate(kept);

    // Trimmed last because the cut may have left a space at the end.
    int32_t from = 0, to = joined.length();
    while (from < to && isSpaceOrTab(joined.char32At(from))) from = joined.moveIndex32(from, 1);
    while (to > from && isSpaceOrTab(joined.char32At(joined.moveIndex32(to, -1)))) to = joined.moveIndex32(to, -1);
    std::string out;
    joined.tempSubStringBetween(from, to).toUTF8String(out);
    return out;
}

}  // namespace

std::string YouTubeImporter::sanitizedTitle(std::string_view title, std::string_view id) {
    auto name = boundedName(title);
    if (!name.empty()) return name;
    // The id comes from the tool too: it goes through the same steps, so it cannot make a path.
    name = boundedName("YouTube " + std::string(id));
    return name.empty() ? "YouTube video" : name;
}

std::filesystem::path YouTubeImporter::reserveUniqueFile(const std::filesystem::path& folder, const std::string& base,
                                                         const std::string& ext) {
    if (base.empty() || base.find('/') != std::string::npos || base.find('\0') != std::string::npos ||
        ext.find('/') != std::string::npos)
        throw Failure::cannotWrite("the file name is not usable");
    for (int n = 1; n <= 999; ++n) {
        // The first try has no number: "clip.mp4", then "clip 2.mp4", "clip 3.mp4" and so on.
        const std::string name = n == 1 ? base + "." + ext : base + " " + std::to_string(n) + "." + ext;
        const auto candidate = folder / name;
        // O_EXCL makes the check and the creation one step, so two imports cannot be given the
        // same name. The empty file holds the name until the caller renames over it or deletes it.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        // Only a taken name is worth another number; a missing folder or a refused permission
        // would fail the same way each time.
        if (errno != EEXIST) throw Failure::cannotWrite(std::strerror(errno));
    }
    throw Failure::cannotWrite("too many files named " + base);
}

size_t YouTubeImporter::removeStaleFiles(const std::filesystem::path& temporary, const std::filesystem::path& downloads,
                                         Date now, const std::filesystem::path& toolFolder) {
    // The limit of 43200 seconds is 12 hours, longer than the 3 hours one tool run may take, so
    // files of an import still at work are unlikely to qualify.
    const auto age = std::chrono::seconds(leftoverAgeSeconds);
    size_t removed = LeftoverSweep{[](const std::string& name) {
                                       return name.starts_with(workFolderPrefix) || name.starts_with("velmorant-ytdlp-");
                                   },
                                   age}
                         .run(temporary, now);
    // This folder holds the user's own files too, so both the prefix and the ending must match.
    removed += LeftoverSweep{[](const std::string& name) {
                                 return name.starts_with(stagingPrefix) && name.ends_with(".mp4");
                             },
                             age}
                   .run(downloads, now);
    if (!toolFolder.empty())
        removed += LeftoverSweep{[](const std::string& name) { return name.starts_with(YTDLP::installPrefix); }, age,
                                 true}
                       .run(toolFolder, now);
    if (removed > 0)
        AppLog::shared().notice(LogCategory::storage, [&] {
            return "Add from YouTube: removed " + std::to_string(removed) + " leftover temporary item(s)";
        });
    return removed;
}

}  // namespace velmorant
