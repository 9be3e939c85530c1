/*
 * Holds the state of one media pane, such as its source, search, selection and open prompts, and
 * passes the user's decisions on to the operator actions. Sort, layout and the playlist's
 * expansion are read from the defaults store at each query, not copied here. Changing the source
 * or the search signals first and then prunes the selection to what the pool still shows.
 * `installReactions` ties the pane to changes of the model, while `appeared` picks up a request
 * that was left waiting.
 */
#include "ui/mediaviews/model/MediaWorkspaceState.h"

#include <QPointer>
#include <QString>
#include <QTimer>

#include "app/EnginePresence.h"
#include "app/MediaImportState.h"
#include "app/MediaModel.h"
#include "app/MediaQueries.h"
#include "app/MediaState.h"
#include "app/ProgramStatusQueries.h"
#include "control/OperatorActions.h"
#include "media/MediaPlaylist.h"
#include "settings/AppSettings.h"
#include "settings/DefaultsStore.h"
#include "ui/mediaviews/model/MediaTake.h"

namespace velmorant {

namespace {
// Goes through QString so that Unicode white space at both ends is removed too; a text of blanks
// only becomes empty.
std::string trimmed(const std::string& text) { return QString::fromStdString(text).trimmed().toStdString(); }
}  // namespace

MediaWorkspaceState::MediaWorkspaceState(const MediaWorkspaceStateSources& sources, bool compact,
                                         SnapshotOptions preset, QObject* parent)
    : QObject(parent),
      sources_(sources),
      compact_(compact),
      presetLayout_(preset.layout),
      source_(preset.source.value_or(MediaPoolSource::all())),
      selectedAssets_(std::move(preset.selection)),
      selectedPlaylistID_(preset.playlistID) {
    // Runs the work in a later turn of the event loop. With `this` as the context, Qt drops the
    // work if the object is destroyed first.
    defer = [this](std::function<void()> work) { QTimer::singleShot(0, this, std::move(work)); };
    readFolders();
    // Every document is new (documents have no equality): its names are collated again at the
    // next query. Not a reaction of the pane: it holds from the start.
    // The folders too, before any view of the pane reads them for the same document.
    keysFollowDocument_ = sources_.mediaModel.mediaDocument.connect([this](const MediaDocument&) {
        nameKeys_.reset();
        readFolders();
    });
}

OperatorActions& MediaWorkspaceState::actions() { return sources_.actions; }
MediaQueries& MediaWorkspaceState::queries() { return sources_.queries; }
MediaModel& MediaWorkspaceState::mediaModel() { return sources_.mediaModel; }
EnginePresence& MediaWorkspaceState::engines() { return sources_.engines; }
MediaState& MediaWorkspaceState::mediaState() { return sources_.media; }
ProgramState& MediaWorkspaceState::programState() { return sources_.program; }
StreamingState& MediaWorkspaceState::streaming() { return sources_.streaming; }
OutputsState& MediaWorkspaceState::outputs() { return sources_.outputs; }
RecordingState& MediaWorkspaceState::recording() { return sources_.recording; }
MediaImportState& MediaWorkspaceState::imports() { return sources_.imports; }
ProgramStatusQueries& MediaWorkspaceState::status() { return sources_.status; }

MediaWorkspaceState::~MediaWorkspaceState() = default;

void MediaWorkspaceState::installReactions() {
    reactions_.clear();
    // Taken before the document's reaction is added, so the first change is compared with the
    // number of assets there is now.
    assetCount_ = sources_.mediaModel.mediaDocument().assets.size();
    reactions_.add(sources_.mediaPoolRequest.connect([this](const std::optional<MediaPoolRequest>& request) {
        // A pane off screen leaves the request to a pane on screen or to its own next appearance;
        // taking it clears it, so no second pane carries it out again.
        if (!request || (isOnScreen && !isOnScreen())) return;
        consume(sources_.takeMediaPoolRequest());
    }));
    reactions_.add(sources_.imports.lastMediaImportReport.connect([this](const std::optional<MediaImportReport>& report) {
        if (!report || report->added.empty()) return;
        const std::vector<Uuid> added = report->added;  // the listeners of the selection may replace it
        setSelectedAssets({added.begin(), added.end()});
        // The anchor is the first asset in the report's order; the selected set is sorted by id
        // and has lost that order.
        setAnchorID(added.front());
    }));
    reactions_.add(sources_.engines.connectEnginesChanged([this] { readFolders(); }));
    reactions_.add(sources_.mediaModel.mediaDocument.connect([this](const MediaDocument& document) {
        // Read first, because `currentFolder` searches this list to tell whether the shown folder
        // still exists.
        readFolders();
        if (source_.kind == MediaPoolSource::Kind::folder && !currentFolder()) setSource(MediaPoolSource::all());
        // Only a changed number of assets prunes here, so an edit such as a rename leaves the
        // selection alone.
        if (document.assets.size() != assetCount_) {
            assetCount_ = document.assets.size();
            pruneSelection();
        }
    }));
}

void MediaWorkspaceState::appeared() {
    // The default comes before the waiting request, so a request to show another playlist has the
    // last word.
    if (!selectedPlaylistID_)
        if (auto preShow = sources_.queries.preShowPlaylist()) setSelectedPlaylistID(preShow->id);
    consume(sources_.takeMediaPoolRequest());
}

void MediaWorkspaceState::setSource(MediaPoolSource source) {
    if (source == source_) return;
    source_ = std::move(source);
    Q_EMIT sourceChanged();
    // Pruning queries the pool with the new `source_`, so it has to follow the assignment.
    // Listeners of `sourceChanged` still see the old selection.
    pruneSelection();
}

void MediaWorkspaceState::setSelectedAssets(std::set<Uuid> ids) {
    if (ids == selectedAssets_) return;
    selectedAssets_ = std::move(ids);
    Q_EMIT selectionChanged();
}

// Shares its signal with the selected set, so a step that changes both, as `cueAsset` can, signals
// twice.
void MediaWorkspaceState::setAnchorID(std::optional<Uuid> id) {
    if (id == anchorID_) return;
    anchorID_ = id;
    Q_EMIT selectionChanged();
}

void MediaWorkspaceState::setSelectedPlaylistID(std::optional<Uuid> id) {
    if (id == selectedPlaylistID_) return;
    selectedPlaylistID_ = id;
    Q_EMIT playlistChanged();
}

void MediaWorkspaceState::setSearch(std::string text) {
    if (text == search_) return;
    search_ = std::move(text);
    Q_EMIT searchChanged();
    pruneSelection();
}

DefaultsStore& MediaWorkspaceState::defaults() const { return *sources_.settings.defaults(); }

// Returns the stored text as it stands, without checking that it names a known order; `sort` turns
// the same text into a value.
std::string MediaWorkspaceState::sortRaw() const {
    const auto stored = defaults().object(sortKey);
    return stored && stored->is_string() ? stored->get<std::string>() : std::string(rawValue(MediaPoolSort::name));
}

MediaPoolSort MediaWorkspaceState::sort() const {
    const auto stored = defaults().object(sortKey);
    return stored && stored->is_string() ? mediaPoolSortFromRaw(stored->get<std::string>()) : MediaPoolSort::name;
}

void MediaWorkspaceState::setSort(MediaPoolSort sort) {
    // Compares with the order in force: with nothing stored, choosing the name order is no change
    // and writes nothing.
    if (sort == this->sort()) return;
    defaults().set(sortKey, std::string(rawValue(sort)));
    Q_EMIT sortChanged();
}

MediaPoolLayout MediaWorkspaceState::layout() const {
    // The pane's own preset wins, then the process's options, then the stored layout, then the
    // grid. While one of the first two is set, `setLayout` still stores and signals, but this
    // answer stays the same.
    if (presetLayout_) return *presetLayout_;
    // The process's options are read at every drawing, so a pane made before they were set
    // follows them too.
    if (const auto& snapshotLayout = DebugSnapshot::mediaPoolOptions().layout) return *snapshotLayout;
    const auto stored = defaults().object(layoutKey);
    return stored && stored->is_string() ? mediaPoolLayoutFromRaw(stored->get<std::string>()) : MediaPoolLayout::grid;
}

void MediaWorkspaceState::setLayout(MediaPoolLayout layout) {
    const auto stored = defaults().object(layoutKey);
    // Compares with the stored text and not with `layout`, which a preset can override. With
    // nothing stored, choosing the grid is therefore written.
    if (stored && stored->is_string() && stored->get<std::string>() == rawValue(layout)) return;
    defaults().set(layoutKey, std::string(rawValue(layout)));
    Q_EMIT layoutChanged();
}

bool MediaWorkspaceState::playlistExpanded() const {
    const auto stored = defaults().object(playlistExpandedKey);
    // A missing value, or one that is not a boolean, counts as expanded.
    return stored && stored->is_boolean() ? stored->get<bool>() : true;
}

void MediaWorkspaceState::setPlaylistExpanded(bool expanded) {
    if (expanded == playlistExpanded()) return;
    defaults().set(playlistExpandedKey, expanded);
    Q_EMIT playlistChanged();
}

void MediaWorkspaceState::setShowYouTube(bool show) {
    if (show == showYouTube_) return;
    showYouTube_ = show;
    Q_EMIT promptsChanged();
}

void MediaWorkspaceState::setNameRequest(std::optional<MediaPoolNameRequest> request) {
    // Not compared with the old request, so setting an equal one signals again.
    nameRequest_ = std::move(request);
    Q_EMIT promptsChanged();
}

// Sends no signal; the text waits here until `commitName` reads and clears it.
void MediaWorkspaceState::setNameText(std::string text) { nameText_ = std::move(text); }

void MediaWorkspaceState::setFolderToDelete(std::optional<MediaFolder> folder) {
    folderToDelete_ = std::move(folder);
    Q_EMIT promptsChanged();
}

void MediaWorkspaceState::setDropTargeted(bool targeted) {
    if (targeted == dropTargeted_) return;
    dropTargeted_ = targeted;
    Q_EMIT dropTargetedChanged();
}

void MediaWorkspaceState::readFolders() {
    // The library announces every change of its folders through the model's document.
    folders_ = sources_.queries.mediaFolders();
}

std::vector<MediaAsset> MediaWorkspaceState::poolAssets() const {
    // The whole query runs at each call; only the name keys are kept. They belong to one document,
    // and the constructor's connection drops them when it changes.
    ++poolQueries_;
    const std::vector<MediaAsset>& assets = sources_.mediaModel.mediaDocument().assets;
    if (!nameKeys_) nameKeys_ = std::make_unique<MediaPoolNameKeys>(assets);
    return MediaPoolQuery::assets(assets, source_, search_, sort(), nameKeys_.get());
}

// None has two meanings: the source is no folder, or its folder has left the list. The document
// reaction tests the kind first to tell them apart.
std::optional<MediaFolder> MediaWorkspaceState::currentFolder() const {
    if (source_.kind != MediaPoolSource::Kind::folder) return std::nullopt;
    for (const MediaFolder& folder : folders())
        if (folder.id == source_.folderID) return folder;
    return std::nullopt;
}

void MediaWorkspaceState::consume(const std::optional<MediaPoolRequest>& waiting) {
    if (!waiting) return;
    // A copy: `waiting` may be the model's own value, which clearing it replaces.
    const std::optional<MediaPoolRequest> request = waiting;
    // Cleared before it is acted on, so listeners called by the steps below no longer find it
    // waiting.
    sources_.mediaPoolRequest.set(std::nullopt);
    switch (request->kind) {
        case MediaPoolRequest::Kind::showPlaylist:
            setSelectedPlaylistID(request->playlistID);
            setPlaylistExpanded(true);
            break;
        case MediaPoolRequest::Kind::addFromYouTube: setShowYouTube(true); break;
        case MediaPoolRequest::Kind::addMedia: {
            // The folder of the moment of the request, not of the later turn.
            const std::optional<Uuid> into = source_.folderID;
            OperatorActions* actions = &sources_.actions;
            defer([actions, into] { actions->chooseAndImportMedia(into, std::nullopt); });
            break;
        }
    }
}

void MediaWorkspaceState::pruneSelection() {
    // With nothing selected there is nothing to drop, which saves a query of the pool.
    if (selectedAssets_.empty()) return;
    std::set<Uuid> visible;
    for (const MediaAsset& asset : poolAssets()) visible.insert(asset.id);
    // With A, B and C selected and a pool that shows B and D, only B is kept. An unchanged set
    // gives no signal, as `setSelectedAssets` compares first.
    std::set<Uuid> kept;
    for (const Uuid& id : selectedAssets_)
        if (visible.contains(id)) kept.insert(id);
    setSelectedAssets(std::move(kept));
    if (anchorID_ && !visible.contains(*anchorID_)) setAnchorID(std::nullopt);
}

// Lists the selection in two passes: first the assets of the given list in its order, then the
// selected ones it lacks in document order. With A, B and C selected, a list of C, A and a
// document of A, B, C, the result is C, A, B. Ids that are no longer in the library drop out.
std::vector<Uuid> MediaWorkspaceState::orderedSelection(const std::vector<MediaAsset>& assets) const {
    std::vector<Uuid> ordered;
    if (selectedAssets_.empty()) return ordered;
    const auto& library = sources_.queries.assetsByID();
    std::set<Uuid> listed;
    // The given list may hold assets the library no longer has, hence the lookup. `listed` keeps
    // duplicates out and tells the second pass what is already there.
    for (const MediaAsset& asset : assets)
        if (selectedAssets_.contains(asset.id) && library.contains(asset.id) && listed.insert(asset.id).second)
            ordered.push_back(asset.id);
    for (const MediaAsset& asset : sources_.mediaModel.mediaDocument().assets)
        if (selectedAssets_.contains(asset.id) && listed.insert(asset.id).second) ordered.push_back(asset.id);
    return ordered;
}

std::set<Uuid> MediaWorkspaceState::blockedAlone(const std::set<Uuid>& ids) const {
    std::set<Uuid> blocked;
    // Each id is asked about as a set of its own, which shows the ones that are held back; a call
    // for the whole set gives just one reason.
    for (const Uuid& id : ids)
        if (sources_.queries.removalBlockReason({id})) blocked.insert(id);
    return blocked;
}

void MediaWorkspaceState::requestRemove(const std::set<Uuid>& ids) {
    if (ids.empty()) return;
    // Refused at once only when every asset is blocked. With one of three blocked the prompt
    // opens, and confirming it removes the other two.
    if (blockedAlone(ids).size() == ids.size())
        if (auto reason = sources_.queries.removalBlockReason(ids)) {
            sources_.actions.postRefusal(MediaActions::removalRefusalTitle(ids, sources_.queries.assetsByID()), *reason);
            return;
        }
    pendingRemoval_ = ids;
    Q_EMIT promptsChanged();
}

void MediaWorkspaceState::confirmRemoval() {
    if (!pendingRemoval_) return;
    // A copy, since the pending set is emptied before the removal runs.
    const std::set<Uuid> pending = *pendingRemoval_;
    // Asked again, because what blocks an asset may have changed while the prompt was open.
    const std::set<Uuid> blocked = blockedAlone(pending);
    std::set<Uuid> removable;
    for (const Uuid& id : pending)
        if (!blocked.contains(id)) removable.insert(id);
    pendingRemoval_.reset();
    Q_EMIT promptsChanged();
    sources_.actions.removeAssets(removable);
    // Read after the removal, whose document change may already have pruned the selection. Blocked
    // assets are not erased from it here.
    std::set<Uuid> selection = selectedAssets_;
    for (const Uuid& id : removable) selection.erase(id);
    setSelectedAssets(std::move(selection));
}

void MediaWorkspaceState::cancelRemoval() {
    if (!pendingRemoval_) return;
    pendingRemoval_.reset();
    Q_EMIT promptsChanged();
}

std::string MediaWorkspaceState::removalTitle() const {
    if (!pendingRemoval_) return {};
    const size_t count = pendingRemoval_->size();
    if (count == 1) {
        const auto& library = sources_.queries.assetsByID();
        if (auto known = library.find(*pendingRemoval_->begin()); known != library.end())
            return "Remove \u201C" + known->second.name + "\u201D from Media?";
    }
    // One pending asset that left the library meanwhile is still one item.
    return "Remove " + std::to_string(count) + (count == 1 ? " item" : " items") + " from Media?";
}

std::string MediaWorkspaceState::removalMessage(const std::set<Uuid>& ids) const {
    std::string message = std::string("The files stay on disk. ") + (ids.size() == 1 ? "It's" : "They're") +
                          " also taken out of every playlist.";
    if (auto reason = sources_.queries.removalBlockReason(ids)) message += " " + *reason + " It stays in Media.";
    return message;
}

void MediaWorkspaceState::commitName(const MediaPoolNameRequest& request) {
    const std::string name = trimmed(nameText_);
    // Cleared before the test, so a blank name doesn't linger for the next prompt either.
    nameText_.clear();
    if (name.empty()) return;
    // The cases follow the order of the alternatives in `MediaPoolNameRequest`: 0 and 1 rename, 2
    // adds a folder, and the rest adds a playlist.
    switch (request.what.index()) {
        case 0: sources_.actions.renameMediaFolder(std::get<MediaFolder>(request.what).id, name); break;
        case 1: sources_.actions.renamePlaylist(std::get<MediaPlaylist>(request.what).id, name); break;
        case 2: sources_.actions.addMediaFolder(name); break;
        default:
            // Without an id from the action, the selected playlist stays as it was.
            if (const auto playlistID = sources_.actions.addPlaylist(name)) {
                setSelectedPlaylistID(*playlistID);
                setPlaylistExpanded(true);
            }
            break;
    }
}

void MediaWorkspaceState::confirmFolderDeletion() {
    if (!folderToDelete_) return;
    // A copy, because the next line empties the member it comes from, and the id is still needed
    // for the source and the removal.
    const MediaFolder folder = *folderToDelete_;
    setFolderToDelete(std::nullopt);
    // The pool leaves the folder first, also when there is no library to remove it from.
    if (source_.kind == MediaPoolSource::Kind::folder && source_.folderID == folder.id)
        setSource(MediaPoolSource::all());
    sources_.actions.removeMediaFolder(folder.id);
}

void MediaWorkspaceState::cueAsset(const MediaAsset& asset) {
    setSelectedAssets({asset.id});
    setAnchorID(asset.id);
    // An asset already cued alone is not cued again. One cued from a playlist is, because its cue
    // carries that playlist and would fail the check in `takeMediaToProgram`.
    if (const auto& cue = sources_.media.mediaPreviewCue(); cue && cue->assetID == asset.id && !cue->playlistID) return;
    sources_.actions.cueMediaInPreview(asset.id, std::nullopt, 0);
}

void MediaWorkspaceState::takeToProgram(const MediaAsset& asset) {
    // No playlist and no index are requested, which matches what `cueAsset` puts in Preview. The
    // selection moves inside the cue step, so a take refused because another one waits leaves it
    // untouched.
    takeMediaToProgram(sources_.actions, sources_.status, sources_.streams, sources_.media, asset.id, std::nullopt,
                       std::nullopt, [this, asset] { cueAsset(asset); });
}

}  // namespace velmorant
