#pragma once
// The media that snapshot runs put in the library: a test movie and a still, made once in the
// test media folder and imported into Pre-Show, and the pool set (five pictures and a file that
// is no movie), written again on every call and imported through the model.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "snapshot/model/SnapshotMediaPacing.h"

namespace velmorant {
class AppServices;
class AppState;
}  // namespace velmorant

namespace velmorant::DebugSnapshot {

/// The locations `importTestMedia` returns, whether or not the files could be written.
struct TestMediaPair {
    std::filesystem::path movie;
    std::filesystem::path still;
    bool operator==(const TestMediaPair&) const = default;
};

namespace TestMedia {
inline constexpr const char* movieName = "Opening Titles.mov";
inline constexpr const char* stillName = "Welcome.png";
inline constexpr const char* unreadableName = "Promo.mkv";
inline constexpr const char* unreadableText = "not a movie";
inline constexpr const char* removedPictureName = "Old Promo.png";

/// "Opening Titles.mov" and "Welcome.png" in `folder`.
TestMediaPair pairIn(const std::filesystem::path& folder);
/// The pool set's pictures, in the order they are written.
const std::vector<std::string>& poolPictureNames();
}  // namespace TestMedia

/// How the movie is written (a test may put a writer that fails or never ends).
using TestMovieWriter = std::function<bool(const std::filesystem::path& to)>;

/// Makes the test media folder, draws the indigo still and writes the movie (on a worker
/// thread, the main thread free meanwhile) when they are absent, imports those of the two that
/// exist into Pre-Show through `services`' media library and then calls `done` on the main
/// thread with their locations. The movie and the import are each awaited at most
/// `pacing.awaitBound`. A folder that cannot be made or is not this user's gets no files and an
/// empty import.
void importTestMedia(AppServices& services, const SnapshotMediaPacing& pacing, std::function<void(TestMediaPair)> done,
                     TestMovieWriter writeMovie = {});

/// Writes the five pool pictures and "Promo.mkv" into `folder`, replacing earlier files, and
/// returns the seven locations to import (the six, then "Welcome.png"), whether or not each
/// was written. Writes nothing into a folder that is not this user's.
std::vector<std::filesystem::path> writePoolSet(const std::filesystem::path& folder);

/// The first step of `fillMediaPool`: writes the pool set into the test media folder and
/// imports it through the model (no folder, no playlist, not announced), then calls `done`
/// when the model's report came, after the bound, or at once when there is nothing to import
/// or no library to import into.
void importPoolSet(AppState& state, const SnapshotMediaPacing& pacing, std::function<void()> done);

}  // namespace velmorant::DebugSnapshot
