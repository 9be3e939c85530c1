/*
 * Builds the recordings list by walking the root once and opening each entry whose name has the
 * session prefix. For each one it counts the movies, adds up sizes down through the inputs folder,
 * and takes the format from the series file and the date from the best source there is. An error
 * while listing the root makes the whole result absent, while one inside a session costs only that
 * session. Sorting comes last, once every date is known.
 */
#include "clipservice/RecordingsScan.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "capture/RecordingSeries.h"
#include "capture/TimeFormatter.h"

namespace velmorant {

namespace fs = std::filesystem;

namespace {

// Both parts are added before the cast, so the fraction of a second survives as far as `Date` can
// hold it. Nanoseconds count forward even before 1970: -1 s and 500000000 ns make -0.5 s.
Date dateOf(const struct statx_timestamp& stamp) {
    return Date(std::chrono::duration_cast<Date::duration>(std::chrono::seconds(stamp.tv_sec) +
                                                           std::chrono::nanoseconds(stamp.tv_nsec)));
}

// The case counts: "a.MOV" is no movie. Neither is a file named just ".mov", which has no
// extension.
bool isMovie(const fs::path& path) { return path.extension() == ".mov"; }

// The entry's size when it is (or leads to) a regular file; 0 otherwise.
int64_t movieSize(const fs::directory_entry& entry) {
    std::error_code ec;
    const uintmax_t size = entry.file_size(ec);
    return ec ? 0 : int64_t(size);
}

// Sizes of the movies anywhere below `inputs`, without following links to folders (nor
// `inputs` itself when it is one); a missing or unreadable folder adds nothing.
int64_t inputMovieBytes(const fs::path& inputs) {
    std::error_code ec;
    if (fs::symlink_status(inputs, ec).type() != fs::file_type::directory) return 0;
    fs::recursive_directory_iterator it(inputs, fs::directory_options::skip_permission_denied, ec);
    int64_t bytes = 0;
    // A failed step ends the walk but keeps the bytes added so far. `movieSize` has its own error
    // code, so one unreadable file does not stop the loop.
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec))
        if (isMovie(it->path())) bytes += movieSize(*it);
    return bytes;
}

// The session of one "Session …" entry; absent when its contents cannot be listed.
std::optional<RecordingSessionInfo> readSession(const fs::directory_entry& entry,
                                                const std::optional<fs::path>& current, Date now,
                                                const RecordingsScan::TimesReader& times) {
    const fs::path& folder = entry.path();
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // This also drops a plain file whose name begins like a session, since it cannot be opened as
    // a folder.
    if (ec) return std::nullopt;
    RecordingSessionInfo session;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return std::nullopt;
        if (!isMovie(it->path())) continue;
        // Only movies directly in the folder are segments; those of the inputs add bytes alone.
        // Movies of 10 and 20 bytes here and one of 5 under the inputs give 2 segments and 35
        // bytes.
        ++session.segmentCount;
        session.byteSize += movieSize(*it);
    }
    // A failed step can leave the iterator at its end, which stops the loop before the check
    // inside it runs. Without this one a half-counted session would be listed.
    if (ec) return std::nullopt;
    session.byteSize += inputMovieBytes(folder / RecordingsScan::inputsFolder);
    session.formatName = RecordingsScan::formatName(folder);
    session.name = folder.filename().string();
    session.date = RecordingsScan::sessionDate(times(folder), session.name, now);
    session.id = folder.string();
    session.url = folder;
    // The paths are compared as text, with "." and ".." resolved but links not followed on the
    // disk.
    session.isCurrent = current && current->lexically_normal() == folder.lexically_normal();
    return session;
}

}  // namespace

RecordingsScan::FolderTimes RecordingsScan::folderTimes(const fs::path& folder) {
    struct statx result {};
    FolderTimes times;
    // On failure both dates stay absent, and `sessionDate` goes on to the name.
    if (::statx(AT_FDCWD, folder.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_MTIME, &result) != 0) return times;
    // The mask tells which times were really filled in. An unfilled one is still zero and would
    // pass for a date in 1970.
    if (result.stx_mask & STATX_BTIME) times.birth = dateOf(result.stx_btime);
    if (result.stx_mask & STATX_MTIME) times.modified = dateOf(result.stx_mtime);
    return times;
}

Date RecordingsScan::sessionDate(const FolderTimes& times, std::string_view name, Date now) {
    if (times.birth) return *times.birth;
    // The prefix test also keeps `substr` in range, which throws for a name shorter than the
    // prefix. A stamp that does not parse falls through to the modification time.
    if (name.starts_with(sessionPrefix))
        if (std::optional<Date> named = TimeFormatter::parseSessionStamp(name.substr(sessionPrefix.size())))
            return *named;
    if (times.modified) return *times.modified;
    return now;
}

std::string RecordingsScan::formatName(const fs::path& folder) {
    try {
        const nlohmann::json json = Json::readFile(folder / seriesFile, seriesByteLimit);
        // The series decoder puts a frame rate of 0 right (and says so in the log); here such a
        // series is one that cannot be decoded, checked before the decoder sees it.
        const nlohmann::json& rate = Json::required(Json::required(json, "format"), "frameRate");
        if (Json::int32At(rate, "duration") < 1 || Json::int32At(rate, "timescale") < 1)
            return std::string(unknownFormat);
        const RecordingSeries series = recordingSeriesFromJson(json);
        return series.format.standardName() + std::string(formatSeparator) + std::string(label(series.codec));
    } catch (const std::exception&) {
        // A missing key, a wrong type or a failed read that throws ends here, so the session stays
        // in the list without its format.
        return std::string(unknownFormat);
    }
}

std::optional<std::vector<RecordingSessionInfo>> RecordingsScan::scan(const fs::path& root,
                                                                      const std::optional<fs::path>& current,
                                                                      Date now, const TimesReader& times) {
    std::error_code ec;
    fs::directory_iterator it(root, ec);
    // Absent is not the same as empty: a root that opens but holds no sessions gives an empty
    // list.
    if (ec) return std::nullopt;
    std::vector<RecordingSessionInfo> sessions;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return std::nullopt;
        if (!it->path().filename().string().starts_with(sessionPrefix)) continue;
        if (std::optional<RecordingSessionInfo> session = readSession(*it, current, now, times))
            sessions.push_back(std::move(*session));
    }
    if (ec) return std::nullopt;
    std::stable_sort(sessions.begin(), sessions.end(),
                     [](const RecordingSessionInfo& a, const RecordingSessionInfo& b) { return a.date > b.date; });
    return sessions;
}

}  // namespace velmorant
