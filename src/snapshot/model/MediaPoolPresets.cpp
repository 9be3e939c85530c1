/*
 * Stages the media library and the media pane for a snapshot run. The fill is a chain of timed
 * callbacks: import, add a folder, arrange, warm the thumbnails, then the caller's callback, with
 * a pause after each stage. Arranging finds assets by file name in the model's copy of the
 * document but writes through the library or AppState, so the pauses have to give that copy time
 * to catch up. The option builder works only on the arguments and choices handed to it; its caller
 * reads AppState and stores the result.
 */
#include "snapshot/model/MediaPoolPresets.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "app/AppServices.h"
#include "app/AppState.h"
#include "media/MediaLibrary.h"
#include "media/ThumbnailImageCache.h"
#include "snapshot/model/SnapshotArgs.h"
#include "snapshot/model/TestMedia.h"
#include "snapshot/model/TestMediaFolder.h"
#include "snapshot/flag/DebugSnapshot.h"

namespace velmorant::DebugSnapshot {

namespace {

constexpr const char* lowerThirdsFolder = "Lower Thirds";
constexpr const char* customPlaylistName = "Halftime";
constexpr int thumbnailPixelSize = 320;

// Null both when the state has no services and when the services have no library, so callers test
// the result before using it.
MediaLibrary* libraryOf(AppState& state) {
    const auto services = state.services();
    return services ? services->mediaLibrary() : nullptr;
}

/// The first asset of the model's library copy whose file is called `name`.
std::optional<MediaAsset> assetNamed(AppState& state, std::string_view name) {
    for (const MediaAsset& asset : state.mediaModel.mediaDocument().assets)
        if (asset.url.filename() == name) return asset;
    return std::nullopt;
}

// Names are compared exactly; with two folders of the same name the earlier one in the list wins.
std::optional<Uuid> firstFolderNamed(const std::vector<MediaFolder>& folders, std::string_view name) {
    for (const MediaFolder& folder : folders)
        if (folder.name == name) return folder.id;
    return std::nullopt;
}

/// Steps 5 to 11 of the fill, after the folder was added and the model had time to hear of it.
void arrangePool(AppState& state) {
    MediaLibrary* library = libraryOf(state);
    if (library) {
        // The asset is looked up in the model's copy, the folder in the library's own document.
        // The move needs both, so either one missing leaves the asset where it is.
        const auto lowerThird = assetNamed(state, "Lower Third Name.png");
        if (auto folder = firstFolderNamed(library->document().folders, lowerThirdsFolder); folder && lowerThird)
            library->move({lowerThird->id}, folder);
        if (auto sponsor = assetNamed(state, "Sponsor Acme.png"))
            library->move({sponsor->id}, MediaFolder::sponsors().id);
    }
    // Set before the movie is added to the holding playlist further down, so that the slide comes
    // first and the movie follows it.
    if (auto slide = assetNamed(state, "Holding Slide.png")) state.setHoldingItem(slide->id);
    if (library)
        if (auto welcome = assetNamed(state, TestMedia::stillName)) library->setFavorite(welcome->id, true);
    // Fetched again, since the state has been changed in between; a null result skips the
    // playlist.
    if ((library = libraryOf(state))) {
        const MediaPlaylist halftime = library->addPlaylist(customPlaylistName);
        // The order of the names is the order of the playlist. A name without an asset is left
        // out, so without "Countdown.png" the list starts with the movie; with none found the
        // playlist stays but nothing is added to it.
        std::vector<Uuid> items;
        for (const char* name : {"Countdown.png", TestMedia::movieName, "Sponsor Acme.png"})
            if (auto asset = assetNamed(state, name)) items.push_back(asset->id);
        if (!items.empty()) state.addToPlaylist(items, halftime.id);
    }
    if (auto holding = state.holdingPlaylist())
        if (auto movie = assetNamed(state, TestMedia::movieName)) state.addToPlaylist({movie->id}, holding->id);

    // The picture is deleted only when the folder passes isOwn(), so a folder that merely sits at
    // that location keeps its files.
    const auto folder = TestMediaFolder::location();
    if (TestMediaFolder::isOwn(folder)) {
        // The error_code overload keeps remove() from throwing; a file that is already gone does
        // not count as an error.
        std::error_code ignored;
        std::filesystem::remove(folder / TestMedia::removedPictureName, ignored);
    }
    // Has to come after the removal: the library can only find the picture missing once its file
    // is gone.
    if ((library = libraryOf(state))) library->refreshMissing();
}

// Assets without a thumbnail are passed over, and with no thumbnails at all the cache is not
// called.
void warmThumbnails(AppState& state) {
    std::vector<std::filesystem::path> thumbnails;
    for (const MediaAsset& asset : state.mediaModel.mediaDocument().assets)
        if (asset.thumbnailURL) thumbnails.push_back(*asset.thumbnailURL);
    if (!thumbnails.empty()) ThumbnailImageCache::shared().warm(std::move(thumbnails), thumbnailPixelSize);
}

}  // namespace

// from_chars takes a leading "-" but neither "+" nor white space, and stops at the first character
// it cannot use. So "12" gives 12, while "12x" leaves `end` short of the text and gives none, as
// does a number beyond long long. SnapshotArgs::wholeNumber differs in that it accepts "+12".
std::optional<long long> wholeNumber(std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Each call makes a new random id, so two jobs from the same preset are still different jobs.
std::optional<YouTubeImportJob> youTubeJobPreset(std::string_view value) {
    YouTubeImportJob job;
    job.id = Uuid::random();
    job.url = "https://www.youtube.com/watch?v=aqz-KE-bpKQ";
    if (value == "running") {
        // The text says 52 % while the bar stands at 42 %, as the harness has always staged it.
        job.fraction = 0.42;
        job.phase = "Downloading video\u2026 52%";
    } else if (value == "failed") {
        job.fraction = 0.1;
        job.failure = "This video is private.";
    } else if (value == "live") {
        job.fraction = 0;
        job.failure = "This is a live stream. Use it as an input instead: Select Input\u2026 \u203A Network Stream";
        job.isLiveStream = true;
    } else {
        return std::nullopt;
    }
    return job;
}

MediaPoolSnapshotOptions mediaPoolOptionsFor(const std::vector<std::string>& args, const MediaPoolChoices& choices) {
    MediaPoolSnapshotOptions options;
    // Kept as the fallback for "--media-select" when the chosen source shows nothing.
    const auto all = MediaPoolQuery::assets(choices.assets, MediaPoolSource::all(), "", MediaPoolSort::name);

    // An absent flag gives an empty optional, which equals none of these names, so the source
    // stays unset. "folder" also leaves it unset when there is no "Lower Thirds" folder.
    const auto source = value("--media-source", args);
    if (source == "favorites") options.source = MediaPoolSource::favorites();
    else if (source == "recent") options.source = MediaPoolSource::recent();
    else if (source == "missing") options.source = MediaPoolSource::missing();
    else if (source == "folder")
        if (auto folder = firstFolderNamed(choices.folders, lowerThirdsFolder))
            options.source = MediaPoolSource::folder(*folder);

    const auto select = value("--media-select", args);
    // An absent or unreadable value and any count below 1 select nothing.
    if (auto count = select ? wholeNumber(*select) : std::nullopt; count && *count >= 1) {
        auto shown = MediaPoolQuery::assets(choices.assets, options.source.value_or(MediaPoolSource::all()), "",
                                            MediaPoolSort::name);
        if (shown.empty()) shown = all;
        // Capped while still a long long, then converted: 5 with 3 assets shown takes 3, and a
        // huge count cannot run past the end of the list.
        const auto taken = size_t(std::min<long long>(*count, (long long)shown.size()));
        for (size_t index = 0; index < taken; ++index) options.selection.insert(shown[index].id);
    }

    if (value("--media-layout", args) == "list") options.layout = MediaPoolLayout::list;

    // The three fixed playlists may be absent themselves, in which case their empty id leaves the
    // option unset. "custom" takes the first playlist of that kind in document order.
    const auto playlist = value("--media-playlist", args);
    if (playlist == "preshow") options.playlistID = choices.preShowPlaylistID;
    else if (playlist == "holding") options.playlistID = choices.holdingPlaylistID;
    else if (playlist == "postshow") options.playlistID = choices.postShowPlaylistID;
    else if (playlist == "custom") {
        for (const MediaPlaylist& candidate : choices.playlists)
            if (candidate.kind == PlaylistKind::custom) {
                options.playlistID = candidate.id;
                break;
            }
    }
    return options;
}

// Reads the model as it stands at the call, so it has to run after the fill if "--media-source
// folder" or "--media-playlist custom" is to find what the fill adds.
void applyMediaPoolFlags(AppState& state, const std::vector<std::string>& args) {
    MediaPoolChoices choices;
    choices.assets = state.mediaModel.mediaDocument().assets;
    choices.playlists = state.mediaModel.mediaDocument().playlists;
    // Folders come from the library itself; without a library the list stays empty and the
    // "folder" source finds nothing.
    if (MediaLibrary* library = libraryOf(state)) choices.folders = library->document().folders;
    auto idOf = [](const std::optional<MediaPlaylist>& playlist) {
        return playlist ? std::optional<Uuid>(playlist->id) : std::nullopt;
    };
    choices.preShowPlaylistID = idOf(state.preShowPlaylist());
    choices.holdingPlaylistID = idOf(state.holdingPlaylist());
    choices.postShowPlaylistID = idOf(state.postShowPlaylist());
    setMediaPoolOptions(mediaPoolOptionsFor(args, choices));

    if (hasArgument(args, "--import-progress")) state.mediaImport.set(MediaImportProgress{2, 40});
    if (auto staged = value("--youtube-job", args))
        if (auto job = youTubeJobPreset(*staged)) state.youTubeImport.set(std::move(job));
}

// `state` is captured by reference and must outlive the last timer, while `pacing` is copied into
// each stage because the caller's object may be gone by then. `done` is moved from stage to stage,
// which is why the lambdas are mutable. The pauses add up to 0.5 + 0.3 + 1 + 1.5 = 3.3 s after the
// import. A missing library skips only its own steps; the chain still goes on to `done`.
void fillMediaPool(AppState& state, AppServices* /*coordinator*/, const SnapshotMediaPacing& pacing,
                   std::function<void()> done) {
    importPoolSet(state, pacing, [&state, pacing, done = std::move(done)]() mutable {
        pacing.wait(0.5, [&state, pacing, done = std::move(done)]() mutable {
            if (MediaLibrary* library = libraryOf(state)) library->addFolder(lowerThirdsFolder);
            pacing.wait(0.3, [&state, pacing, done = std::move(done)]() mutable {
                arrangePool(state);
                pacing.wait(1, [&state, pacing, done = std::move(done)]() mutable {
                    warmThumbnails(state);
                    pacing.wait(1.5, std::move(done));
                });
            });
        });
    });
}

}  // namespace velmorant::DebugSnapshot
