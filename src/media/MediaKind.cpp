/*
 * Sorts files into kinds by extension and lists the types offered for picking. kindFor looks the
 * lower-cased extension up in extensionTable, while importableTypes keeps lists of its own. A new
 * extension therefore has to be entered in both to be classified and offered.
 */
#include "media/MediaKind.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace velmorant {

namespace {

// The classes a file type belongs to. "video" files that import refuses (avi, mkv, webm) are
// still classified here; import keeps its own list of what it takes.
constexpr std::array<std::pair<std::string_view, MediaKind>, 32> extensionTable{{
    {"mov", MediaKind::video},  {"mp4", MediaKind::video},   {"m4v", MediaKind::video},
    {"qt", MediaKind::video},   {"mpg", MediaKind::video},   {"mpeg", MediaKind::video},
    {"ts", MediaKind::video},   {"m2ts", MediaKind::video},  {"mts", MediaKind::video},
    {"3gp", MediaKind::video},  {"avi", MediaKind::video},   {"mkv", MediaKind::video},
    {"webm", MediaKind::video}, {"png", MediaKind::image},   {"jpg", MediaKind::image},
    {"jpeg", MediaKind::image}, {"heic", MediaKind::image},  {"heif", MediaKind::image},
    {"tif", MediaKind::image},  {"tiff", MediaKind::image},  {"gif", MediaKind::image},
    {"bmp", MediaKind::image},  {"webp", MediaKind::image},  {"wav", MediaKind::audio},
    {"aif", MediaKind::audio},  {"aiff", MediaKind::audio},  {"aifc", MediaKind::audio},
    {"mp3", MediaKind::audio},  {"m4a", MediaKind::audio},   {"aac", MediaKind::audio},
    {"caf", MediaKind::audio},  {"flac", MediaKind::audio},
}};

}  // namespace

std::string_view toString(MediaKind kind) {
    switch (kind) {
        case MediaKind::video: return "video";
        case MediaKind::image: return "image";
        case MediaKind::audio: return "audio";
    }
    return "video";
}

std::optional<MediaKind> mediaKindFromString(std::string_view text) {
    // Compares with toString's own words, so the two directions agree. Case counts: "Video" gives
    // nothing. A new kind must be added to this list as well.
    for (MediaKind k : {MediaKind::video, MediaKind::image, MediaKind::audio})
        if (toString(k) == text) return k;
    return std::nullopt;
}

std::optional<MediaKind> kindFor(const std::filesystem::path& file) {
    // Only the last dot counts: "intro.v2.MOV" gives ".MOV", later "mov". A name such as ".mov",
    // with nothing before its dot, has no extension.
    std::string extension = file.extension().string();
    if (extension.size() < 2) return std::nullopt;  // none, or a name ending in "."
    extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // An exact comparison, so table entries must be lower case and without the dot or they can
    // never match.
    for (const auto& [ext, kind] : extensionTable)
        if (ext == extension) return kind;
    return std::nullopt;
}

std::string ImportableType::filter() const {
    std::string out = name + " (";
    // The blank goes before every pattern but the first: "mp4" and "m4v" under "MPEG-4 movie" give
    // "MPEG-4 movie (*.mp4 *.m4v)".
    for (size_t i = 0; i < extensions.size(); ++i) out += (i ? " *." : "*.") + extensions[i];
    return out + ")";
}

const std::vector<ImportableType>& importableTypes() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Entries overlap: "mp4" is under Movie, Video and MPEG-4 movie, so the list cannot
    // tell the one type of a file.
    static const std::vector<ImportableType> types{
        {"Movie", {"mov", "mp4", "m4v", "qt", "mpg", "mpeg", "ts", "m2ts", "mts", "3gp", "avi", "mkv", "webm"}},
        {"Video", {"mov", "mp4", "m4v", "qt", "mpg", "mpeg", "ts", "m2ts", "mts", "3gp", "avi", "mkv", "webm"}},
        {"MPEG-4 movie", {"mp4", "m4v"}},
        {"QuickTime movie", {"mov", "qt"}},
        {"Image", {"png", "jpg", "jpeg", "heic", "heif", "tif", "tiff", "gif", "bmp", "webp"}},
        {"PNG", {"png"}},
        {"JPEG", {"jpg", "jpeg"}},
        {"HEIC", {"heic"}},
        {"HEIF", {"heif"}},
        {"TIFF", {"tif", "tiff"}},
        {"GIF", {"gif"}},
        {"Audio", {"wav", "aif", "aiff", "aifc", "mp3", "m4a", "aac", "caf", "flac"}},
        {"WAV", {"wav"}},
        {"AIFF", {"aif", "aiff", "aifc"}},
        {"MP3", {"mp3"}},
        {"MPEG-4 audio", {"m4a", "aac"}},
    };
    return types;
}

}  // namespace velmorant
