// The media component of the model: importing, relinking and removing assets, playlist edits,
// pointing the media workspace, and the holding media on Program. Main thread only; the
// library is reached through `services`, and its callbacks come back on the main executor.
#include <algorithm>

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/HoldingMedia.h"
#include "app/MediaActions.h"
#include "app/MediaPanels.h"
#include "app/PlaylistEdits.h"
#include "control/DeckCue.h"
#include "media/MediaLibrary.h"
#include "media/MediaPlayer.h"

namespace velmorant {

namespace {

// Reaches the media library for the operations below and gives null both without services and
// without a library; most callers then do nothing, and a few fall back to the model's own media
// document. Playlist edits pass through editPlaylist, which changes the library first and then
// tells the engine. Imports end later, in callbacks that first check that the model still lives.
MediaLibrary* libraryOf(const std::shared_ptr<AppServices>& engines) {
    return engines ? engines->mediaLibrary() : nullptr;
}

// Compares the title alone, so an alert with the same title and another detail counts as listed.
bool alertListed(const AlertsModel& alerts, const std::string& title) {
    const auto& list = alerts.alerts();
    return std::any_of(list.begin(), list.end(), [&](const OperatorAlert& alert) { return alert.title == title; });
}

}  // namespace

// ---- Importing.

void AppState::chooseAndImportMedia(std::optional<Uuid> into, std::optional<Uuid> addTo) {
    OpenPanelRequest request;
    request.title = "Add Media";
    request.prompt = "Add";
    request.message = "Choose videos, images or folders. Folders add everything in them.";
    request.chooseFiles = true;
    request.chooseFolders = true;
    request.multiple = true;
    request.nameFilters = importableNameFilters();
    // Without panels the list is empty, which is handled like a cancelled choice.
    std::vector<std::filesystem::path> urls = mediaPanels ? mediaPanels->chooseFiles(request)
                                                          : std::vector<std::filesystem::path>{};
    if (urls.empty()) return;
    importMedia(std::move(urls), into, addTo, false, {});
}

void AppState::importMedia(std::vector<std::filesystem::path> urls, std::optional<Uuid> into,
                           std::optional<Uuid> addTo, bool announce,
                           std::function<void(MediaImportReport)> completion) {
    MediaLibrary* library = libraryOf(services.get());
    // Leaves before importStarted, so no import is left open in the model. The completion is not
    // called on this path.
    if (!library || urls.empty()) return;
    mediaImports.importStarted();

    // The callbacks may come after the model is gone, so they hold this weak handle and not a
    // plain this. They stop if the handle has expired or if the pointer inside it is null.
    std::weak_ptr<AppState*> weakModel = alive_;
    auto progress = [weakModel](int64_t done, int64_t total) {
        auto model = weakModel.lock();
        if (!model || !*model) return;
        (*model)->mediaImports.importProgressed(done, total);
    };
    auto finished = [weakModel, addTo, announce, completion = std::move(completion)](MediaImportReport report) {
        auto model = weakModel.lock();
        if (!model || !*model) return;
        AppState& state = **model;
        state.mediaImports.importFinished(report);
        // Goes by inLibrary, while the alert below goes by added. With nothing added but one entry
        // in inLibrary, the playlist still gets its item.
        if (addTo && !report.inLibrary.empty()) state.addToPlaylist(report.inLibrary, *addTo);
        if (announce) {
            const bool added = !report.added.empty();
            state.alertsModel.post(added ? OperatorAlert::Severity::info : OperatorAlert::Severity::warning,
                                   added ? "Added to Media" : "Nothing added to Media", report.summary);
        }
        // Comes last because it moves the report away, and because the playlist and the alert are
        // then already dealt with when the caller hears of the result.
        if (completion) completion(std::move(report));
    };
    library->importItems(std::move(urls), into, std::move(progress), std::move(finished));
}

std::optional<MediaAsset> AppState::asset(const std::filesystem::path& forFile) {
    // Canonical paths compare with case: on Linux "Clip.mov" and "clip.mov" are two files.
    const std::string key = MediaImport::pathKey(forFile);
    // Scans in document order, so if two assets share a path key the first one is returned.
    auto firstMatch = [&](const std::vector<MediaAsset>& assets) -> std::optional<MediaAsset> {
        for (const MediaAsset& candidate : assets)
            if (MediaImport::pathKey(candidate.url) == key) return candidate;
        return std::nullopt;
    };
    // With a library its answer is final: when it has no match, the model's document is not
    // searched as well.
    if (MediaLibrary* library = libraryOf(services.get())) return firstMatch(library->document().assets);
    return firstMatch(mediaModel.mediaDocument().assets);
}

// ---- Relinking.

void AppState::chooseRelink(const Uuid& assetID) {
    const auto& assets = mediaModel.assetsByID();
    const auto known = assets.find(assetID);
    if (known == assets.end()) return;
    // Copied out of the model's map, so nothing below depends on that map while the panel is open
    // or after the relink.
    const MediaAsset asset = known->second;

    OpenPanelRequest request;
    request.title = "Locate " + asset.name;
    request.prompt = "Locate";
    request.message = "Find " + asset.url.filename().string() + ".";
    request.chooseFiles = true;
    request.nameFilters = nameFiltersFor(asset.kind);
    request.directory = asset.url.parent_path();
    const std::vector<std::filesystem::path> chosen = mediaPanels ? mediaPanels->chooseFiles(request)
                                                                  : std::vector<std::filesystem::path>{};
    if (chosen.empty()) return;
    const std::filesystem::path& url = chosen.front();

    const std::vector<Uuid> others = relinkAsset(assetID, url);
    // The list is also empty when the relink failed or there was no library, so no question
    // follows a failed relink.
    if (others.empty() || !mediaPanels) return;
    const std::filesystem::path folder = url.parent_path();
    const auto question = MediaActions::relinkQuestion(others.size(), folder.filename().string());
    if (mediaPanels->askRelinkAll(question.message, question.informativeText)) relinkAssets(others, folder);
}

std::vector<Uuid> AppState::relinkAsset(const Uuid& assetID, const std::filesystem::path& to) {
    MediaLibrary* library = libraryOf(services.get());
    if (!library) return {};
    // A failed relink becomes an alert here and an empty list for the caller; the exception goes
    // no further.
    try {
        return library->relink(assetID, to);
    } catch (const std::exception& error) {
        alertsModel.post(OperatorAlert::Severity::warning, "Can't relink", error.what());
        return {};
    }
}

void AppState::relinkAssets(const std::vector<Uuid>& assetIDs, const std::filesystem::path& inFolder) {
    MediaLibrary* library = libraryOf(services.get());
    if (!library) return;
    const int found = library->relinkAll(assetIDs, inFolder);
    // Speaks up only when some are still missing: 3 found of 5 posts the note, 5 of 5 stays
    // silent. The cast keeps the comparison between signed numbers.
    if (found < static_cast<int>(assetIDs.size()))
        alertsModel.post(OperatorAlert::Severity::info, MediaActions::relinkShortTitle(found, assetIDs.size()),
                         MediaActions::relinkShortDetail(inFolder.filename().string()));
}

// ---- Removing.

std::optional<std::string> AppState::removalBlockReason(const std::set<Uuid>& assetIDs) {
    // Judged against Program's source, the player's status and the cue on Preview. An empty result
    // means that the assets may be removed.
    return MediaActions::removalBlockReason(assetIDs, {program().source, media().player, mediaPreviewCue()},
                                            mediaModel.assetsByID());
}

void AppState::removeAssets(const std::set<Uuid>& assetIDs) {
    const auto& engines = services.get();
    MediaLibrary* library = libraryOf(engines);
    if (!library || assetIDs.empty()) return;

    // Each asset is tested on its own, so one that is in use does not hold back the others: of A,
    // B and C with B blocked, A and C are still removed.
    std::set<Uuid> blocked;
    for (const Uuid& id : assetIDs)
        if (removalBlockReason({id})) blocked.insert(id);
    // The title covers the whole blocked set, but the detail gives the reason for its first id
    // only.
    if (!blocked.empty())
        alertsModel.post(OperatorAlert::Severity::info,
                         MediaActions::removalRefusalTitle(blocked, mediaModel.assetsByID()),
                         removalBlockReason({*blocked.begin()}).value_or(""));

    std::set<Uuid> rest;
    // Needs both ranges sorted in the same order, which two sets of the same type provide.
    std::set_difference(assetIDs.begin(), assetIDs.end(), blocked.begin(), blocked.end(),
                        std::inserter(rest, rest.end()));
    if (rest.empty()) return;

    // Collected before the removal, while the playlists still show which of them used these
    // assets.
    std::vector<Uuid> touched;
    for (const MediaPlaylist& playlist : library->document().playlists)
        if (std::any_of(playlist.items.begin(), playlist.items.end(),
                        [&](const PlaylistItem& item) { return rest.count(item.assetID) > 0; }))
            touched.push_back(playlist.id);
    library->remove(rest);
    // Read again after the removal, so the engine gets the playlist as it now stands. One that can
    // no longer be found is skipped.
    for (const Uuid& id : touched)
        if (const auto playlist = library->playlist(id)) engines->playlistDidChange(*playlist);
}

// ---- Playlists.

void AppState::editPlaylist(const Uuid& playlistID, const std::function<void(MediaPlaylist&)>& change) {
    // A library that is not null implies services that are not null, which is why engines is used
    // below without a test of its own. If modifyPlaylist returns nothing, the engine is not told.
    const auto& engines = services.get();
    MediaLibrary* library = libraryOf(engines);
    if (!library) return;
    if (const auto changed = library->modifyPlaylist(playlistID, change)) engines->playlistDidChange(*changed);
}

void AppState::addToPlaylist(const std::vector<Uuid>& assetIDs, const Uuid& playlistID) {
    editPlaylist(playlistID, [&](MediaPlaylist& playlist) { PlaylistEdits::appendItems(playlist, assetIDs); });
}

void AppState::removePlaylistItems(const Uuid& playlistID, const std::set<Uuid>& itemIDs) {
    editPlaylist(playlistID, [&](MediaPlaylist& playlist) { playlist.remove(itemIDs); });
}

void AppState::renamePlaylist(const Uuid& playlistID, const std::string& to) {
    // A name that cannot be used comes back empty, and the playlist then keeps its old one.
    const auto name = PlaylistEdits::cleanPlaylistName(to);
    if (!name) return;
    editPlaylist(playlistID, [&](MediaPlaylist& playlist) { PlaylistEdits::rename(playlist, *name); });
}

void AppState::setPlaylistEndAction(const Uuid& playlistID, PlaylistEndAction action) {
    editPlaylist(playlistID, [&](MediaPlaylist& playlist) { playlist.endAction = action; });
}

void AppState::movePlaylistItems(const Uuid& playlistID, const std::set<int>& fromOffsets, int toOffset) {
    editPlaylist(playlistID,
                 [&](MediaPlaylist& playlist) { PlaylistEdits::moveItems(playlist, fromOffsets, toOffset); });
}

void AppState::movePlaylistItem(const Uuid& playlistID, const Uuid& itemID, long long by) {
    editPlaylist(playlistID, [&](MediaPlaylist& playlist) { PlaylistEdits::moveItem(playlist, itemID, by); });
}

void AppState::setPlaylistItemDuration(const Uuid& playlistID, const Uuid& itemID, std::optional<double> seconds) {
    editPlaylist(playlistID,
                 [&](MediaPlaylist& playlist) { PlaylistEdits::setItemDuration(playlist, itemID, seconds); });
}

void AppState::playPlaylist(const MediaPlaylist& playlist, int startAt) {
    // An empty playlist is turned away before the engine is asked, so whatever is playing carries
    // on.
    if (playlist.items.empty()) {
        alertsModel.post(OperatorAlert::Severity::info, playlist.name + " is empty", "Add media in the Media section.");
        return;
    }
    if (const auto& engines = services.get()) engines->playPlaylist(playlist, startAt, playlist.transition, false);
}

// ---- The media workspace and the input sheet.

std::optional<MediaPoolRequest> AppState::takeMediaPoolRequest() {
    std::optional<MediaPoolRequest> request = mediaPoolRequest();
    // Cleared as it is handed over, so a request is acted on once and a second call gets nothing.
    if (request) mediaPoolRequest.set(std::nullopt);
    return request;
}

void AppState::showPlaylistInMedia(const Uuid& playlistID) {
    // A request is announced every time: the workspace acts on each one.
    mediaPoolRequest.forceSet(MediaPoolRequest{MediaPoolRequest::Kind::showPlaylist, playlistID});
    // Switched after the request is set, so the request is already waiting when the media section
    // comes up.
    sidebar.set(SidebarItem::media);
}

void AppState::requestAddFromYouTube() {
    mediaPoolRequest.forceSet(MediaPoolRequest{MediaPoolRequest::Kind::addFromYouTube, std::nullopt});
    sidebar.set(SidebarItem::media);
}

void AppState::openNetworkStreamInput(std::optional<std::string> prefill) {
    // The prefill and the preference are set before the sheet is presented, so it finds them in
    // place. An empty prefill also clears one left from an earlier call.
    deviceSheetNetworkPrefill.set(std::move(prefill));
    deviceSheetPrefersNetwork.set(true);
    isDeviceSheetPresented.set(true);
}

// ---- Holding media.

void AppState::playHoldingMedia() {
    // Tries the holding playlist first, then media already in the player or a pre-show playlist,
    // and otherwise leaves Program alone.
    MediaLibrary* library = libraryOf(services.get());
    const std::optional<MediaPlaylist> holding = holdingPlaylist();
    // A drive plugged in since the last check counts: the files are tested again, here.
    if (library && holding) {
        // An asset used several times is tested once: items A, B, A lead to two checks.
        std::set<Uuid> checked;
        for (const PlaylistItem& item : holding->items)
            if (checked.insert(item.assetID).second) library->checkAvailable(item.assetID);
    }
    // Taken after the checks above, so the search for a playable item sees their results.
    const std::map<Uuid, MediaAsset> assets = library ? library->assetsByID() : mediaModel.assetsByID();
    const bool holdingHasItems = holding && !holding->items.empty();

    const std::optional<int> first = holding ? holding->firstPlayableIndex(0, assets) : std::nullopt;
    // Tests whether there is an index, not its value, so item 0 counts. If the first two items
    // cannot play and the third can, playback starts at 2.
    if (first) {
        playPlaylist(*holding, *first);
    } else {
        if (holdingHasItems) {
            const auto known = assets.find(holding->items.front().assetID);
            const std::string title =
                HoldingMedia::missingTitle(known != assets.end() ? known->second.name : HoldingMedia::unknownHoldingName);
            // Repeated presses do not pile up the same alert while it is still listed.
            if (!alertListed(alertsModel, title))
                alertsModel.post(OperatorAlert::Severity::info, title, HoldingMedia::missingDetail);
        }
        const MediaPlayerStatus& player = media().player;
        const std::optional<MediaPlaylist> preShow = preShowPlaylist();
        // A playlist that has ended does not count as something to show, and neither does an empty
        // pre-show playlist.
        if ((player.playlistID && !player.ended) || (preShow && !preShow->items.empty())) {
            setProgramSource(ProgramSource::media);
        } else {
            // When the holding playlist has items, the alert about the missing file has already
            // been raised, so this one is left out.
            if (!holdingHasItems)
                alertsModel.post(OperatorAlert::Severity::info, HoldingMedia::noHoldingTitle,
                                 HoldingMedia::noHoldingDetail);
            // Nothing was put on Program, so the delay must not be cued below.
            return;
        }
    }
    // The calls above return no result, so Program itself is asked: the delay is cued only if
    // media is really there.
    if (program().source == ProgramSource::media) DeckCue::shared().delayCued.set(true);
}

// Gives the first item's asset whether or not its file can be played.
std::optional<MediaAsset> AppState::holdingFirstAsset() {
    const std::optional<MediaPlaylist> holding = holdingPlaylist();
    if (!holding || holding->items.empty()) return std::nullopt;
    const Uuid& id = holding->items.front().assetID;
    for (const MediaAsset& candidate : mediaModel.mediaDocument().assets)
        if (candidate.id == id) return candidate;
    return std::nullopt;
}

std::optional<MediaPlaylist> AppState::holdingPlaylistForBuild() {
    const std::optional<MediaPlaylist> holding = holdingPlaylist();
    // Uses the availability the model already knows; unlike playHoldingMedia, it does not test the
    // files again.
    if (holding && holding->firstPlayableIndex(0, mediaModel.assetsByID())) return holding;
    const MediaPlayerStatus& player = media().player;
    if (player.playlistID && !player.ended)
        for (const MediaPlaylist& playlist : mediaModel.mediaDocument().playlists)
            if (playlist.id == *player.playlistID) {
                // If the player's playlist is empty, the search ends here and the pre-show
                // playlist is tried next.
                if (!playlist.items.empty()) return playlist;
                break;
            }
    const std::optional<MediaPlaylist> preShow = preShowPlaylist();
    if (preShow && !preShow->items.empty()) return preShow;
    return std::nullopt;
}

std::optional<std::string> AppState::mediaThenDescription() const {
    return HoldingMedia::mediaThenDescription({program().source, media(), isDelayBuilding(),
                                               DeckCue::shared().delayCued(), normalProgramSource()});
}

void AppState::setHoldingItem(const Uuid& assetID) {
    MediaLibrary* library = libraryOf(services.get());
    // The library's holding playlist comes first and the model's is the fallback. The edit itself
    // goes through the library, so without one nothing changes.
    std::optional<MediaPlaylist> target = library ? library->playlist(PlaylistKind::holding) : std::nullopt;
    if (!target) target = holdingPlaylist();
    if (!target) return;
    editPlaylist(target->id, [&](MediaPlaylist& playlist) { PlaylistEdits::makeHoldingItem(playlist, assetID); });
}

void AppState::chooseHoldingFromFile() {
    OpenPanelRequest request;
    request.title = "Choose a Holding Slide or Video";
    request.prompt = "Choose";
    request.chooseFiles = true;
    request.nameFilters = importableNameFilters();
    const std::vector<std::filesystem::path> chosen = mediaPanels ? mediaPanels->chooseFiles(request)
                                                                  : std::vector<std::filesystem::path>{};
    // Passes a path, so this is the overload below, which imports the file before making it the
    // holding item.
    if (!chosen.empty()) setHoldingItem(chosen.front());
}

void AppState::setHoldingItem(const std::filesystem::path& fromFile,
                              std::function<void(std::optional<Uuid>)> completion) {
    importMedia({fromFile}, std::nullopt, std::nullopt, true,
                [this, fromFile, completion = std::move(completion)](const MediaImportReport& report) {
                    // Runs only while the model lives (see importMedia).
                    std::optional<Uuid> id;
                    // Choosing a file that is already in the library may add nothing, so it is
                    // then looked up by its path.
                    if (!report.added.empty()) id = report.added.front();
                    else if (const auto known = asset(fromFile)) id = known->id;
                    if (id) setHoldingItem(*id);
                    // Called after the holding item is set, with an empty id if the file was
                    // neither added nor found.
                    if (completion) completion(id);
                });
}

void AppState::showHoldingPlaylistInMedia() {
    if (const auto holding = holdingPlaylist()) showPlaylistInMedia(holding->id);
    else sidebar.set(SidebarItem::media);
}

void AppState::mediaNext() {
    // A copy of the shared pointer, which keeps the services alive until the call has returned.
    const auto engines = services();
    if (MediaPlayer* player = engines ? engines->mediaPlayer() : nullptr) player->next();
}

void AppState::mediaPrevious() {
    const auto engines = services();
    if (MediaPlayer* player = engines ? engines->mediaPlayer() : nullptr) player->previous();
}

void AppState::stopMedia() {
    const auto engines = services();
    if (!engines) return;
    // The pending take is cancelled before the player stops, so none is left waiting afterwards.
    engines->cancelPendingTake();
    if (MediaPlayer* player = engines->mediaPlayer()) player->stop();
    // Cleared even when there is no player, so no playlist kind stays behind.
    engines->setCurrentPlaylistKind(std::nullopt);
}

}  // namespace velmorant
