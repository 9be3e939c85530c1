/*
 * Prepares snapshot media on disk and brings it into the program by two separate paths: one
 * straight into the media library, the other through the model. Both examine the folder before
 * they write, then hand a step to `awaitBounded`, which gives it a `resume` callback to call once
 * its work has ended. Movie encoding happens on a detached thread and returns through the main
 * executor, so the import that follows starts on the main thread. A missing file, folder or
 * library shortens a path and leaves a trace line at most.
 */
#include "snapshot/model/TestMedia.h"

#include <thread>
#include <utility>

#include "app/AppServices.h"
#include "app/AppState.h"
#include "base/MainExecutor.h"
#include "media/MediaFolder.h"
#include "media/MediaLibrary.h"
#include "snapshot/model/SnapshotPalette.h"
#include "snapshot/model/TestMediaFolder.h"
#include "snapshot/model/TestMovie.h"
#include "snapshot/model/TestPictures.h"

namespace velmorant::DebugSnapshot {

namespace TestMedia {

TestMediaPair pairIn(const std::filesystem::path& folder) { return {folder / movieName, folder / stillName}; }

const std::vector<std::string>& poolPictureNames() {
    // The position of a name picks its colour in `writePoolSet`: "Countdown.png" has index 3 and
    // is painted red. The two lists must keep the same length and order.
    static const std::vector<std::string> names{"Holding Slide.png", "Sponsor Acme.png", "Lower Third Name.png",
                                                "Countdown.png", removedPictureName};
    return names;
}

}  // namespace TestMedia

namespace {

// With the `error_code` overload nothing is thrown; a path that cannot be examined counts as
// absent.
bool fileExists(const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::exists(file, error);
}

// `pacing.trace` may be empty, and calling an empty `std::function` would throw.
void trace(const SnapshotMediaPacing& pacing, const std::string& line) {
    if (pacing.trace) pacing.trace("snapshot: " + line);
}

/// Runs `write` on a thread of its own and hands its end to the main thread through `main`.
void writeMovieOffMainThread(MainExecutor& main, TestMovieWriter write, std::filesystem::path to,
                             std::function<void()> finished) {
    // The thread is detached and holds `main` by reference, so the executor must outlive the
    // encoding, even when the wait for it has been given up.
    std::thread([&main, write = std::move(write), to = std::move(to), finished = std::move(finished)] {
        // The writer's result is dropped here. The import asks the disk again, so a movie that
        // failed is simply not listed.
        write(to);
        main.post(finished);
    }).detach();
}

}  // namespace

void importTestMedia(AppServices& services, const SnapshotMediaPacing& pacing, std::function<void(TestMediaPair)> done,
                     TestMovieWriter writeMovie) {
    const auto folder = TestMediaFolder::location();
    const TestMediaPair pair = TestMedia::pairIn(folder);
    std::string reason;
    const bool usable = TestMediaFolder::prepare(folder, &reason);
    if (!usable) trace(pacing, "test media folder not used: " + reason);

    // The still is drawn only when no file has its name; the content of an existing one is not
    // compared.
    if (usable && !fileExists(pair.still)) TestPictures::writePNG(TestPictures::solid(SnapshotPalette::indigo), pair.still);

    // Imports what exists and hands the pair on, once the library reported or the bound passed.
    MediaLibrary* library = services.mediaLibrary();
    // Copies are captured because this closure may run long after the function has returned. It
    // moves `done` out of itself, so it can run only once.
    auto import = [pacing, pair, usable, library, done = std::move(done)]() mutable {
        std::vector<std::filesystem::path> files;
        // Existence is tested when the import runs, after the movie was attempted. An unusable
        // folder gives an empty list, which still goes through the library so that both cases end
        // the same way.
        if (usable)
            for (const auto& file : {pair.movie, pair.still})
                if (fileExists(file)) files.push_back(file);
        if (!library) {
            trace(pacing, "no media library for the test media");
            done(pair);
            return;
        }
        awaitBounded(
            pacing, "the test media import",
            [library, files = std::move(files)](std::function<void()> resume) mutable {
                library->importFiles(std::move(files), MediaFolder::preShow().id,
                                     [resume = std::move(resume)](const std::vector<MediaAsset>&) { resume(); });
            },
            [done = std::move(done), pair] { done(pair); });
    };

    // Without a main executor the worker would have no way back, so the movie is skipped and
    // whatever exists is imported at once.
    if (!usable || fileExists(pair.movie) || !pacing.main) {
        import();
        return;
    }
    // The lambda supplies the default `error` argument, which a plain function pointer would not
    // carry.
    if (!writeMovie) writeMovie = [](const std::filesystem::path& to) { return writeTestMovie(to); };
    // When the bound passes first, the import goes on without the movie. Nothing stops the thread,
    // and the movie it completes can serve a later run.
    awaitBounded(
        pacing, "the test movie",
        [main = pacing.main, writeMovie = std::move(writeMovie), movie = pair.movie](std::function<void()> resume) mutable {
            writeMovieOffMainThread(*main, std::move(writeMovie), movie, std::move(resume));
        },
        std::move(import));
}

std::vector<std::filesystem::path> writePoolSet(const std::filesystem::path& folder) {
    static const QRgb colours[] = {SnapshotPalette::gray, SnapshotPalette::orange, SnapshotPalette::teal,
                                   SnapshotPalette::red, SnapshotPalette::brown};
    const bool own = TestMediaFolder::isOwn(folder);
    std::vector<std::filesystem::path> files;
    const auto& names = TestMedia::poolPictureNames();
    for (size_t index = 0; index < names.size(); ++index) {
        files.push_back(folder / names[index]);
        if (own) TestPictures::writePNG(TestPictures::withBar(colours[index]), files.back());
    }
    files.push_back(folder / TestMedia::unreadableName);
    if (own) writeFileAtomically(files.back(), QByteArray(TestMedia::unreadableText));
    // The still is only listed, never written here; it is on disk only if `importTestMedia` made
    // it before.
    files.push_back(folder / TestMedia::stillName);
    return files;
}

// The folder must have been prepared earlier, since `isOwn` creates nothing: in a fresh temporary
// folder this function traces a line and calls `done` straight away.
void importPoolSet(AppState& state, const SnapshotMediaPacing& pacing, std::function<void()> done) {
    const auto folder = TestMediaFolder::location();
    // Files of a folder that is not ours are never imported: another user may have put them there.
    if (!TestMediaFolder::isOwn(folder)) {
        trace(pacing, "test media folder not used for the pool set: " + folder.string());
        done();
        return;
    }
    auto files = writePoolSet(folder);
    // Without a library the model never reports back: there is nothing to wait for.
    const auto services = state.services();
    if (!services || !services->mediaLibrary()) {
        trace(pacing, "no media library for the pool set");
        done();
        return;
    }
    // `state` is captured by reference and must live until the import has reported. The content of
    // the report is ignored; its arrival alone ends the wait.
    awaitBounded(
        pacing, "the pool set import",
        [&state, files = std::move(files)](std::function<void()> resume) mutable {
            state.importMedia(std::move(files), std::nullopt, std::nullopt, false,
                              [resume = std::move(resume)](const MediaImportReport&) { resume(); });
        },
        std::move(done));
}

}  // namespace velmorant::DebugSnapshot
