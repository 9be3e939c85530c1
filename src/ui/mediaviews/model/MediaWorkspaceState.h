#pragma once
// What the Media pane holds and does apart from drawing: the pool's source, search, sort and
// layout, the selection and its anchor, the playlist section, the pending prompts, and the
// operations its views, menus and bars call. Main thread. Reactions to the model are connected
// by `installReactions`, after construction, so none of them runs for the values present then.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QObject>

#include "app/MediaActions.h"
#include "app/ModelProperty.h"
#include "base/Connection.h"
#include "base/Uuid.h"
#include "base/WholeModelFor.h"
#include "media/MediaAsset.h"
#include "media/MediaFolder.h"
#include "ui/mediaviews/model/MediaPool.h"
#include "ui/mediaviews/model/MediaPoolNameRequest.h"
#include "ui/mediaviews/model/MediaPoolSnapshotOptions.h"

namespace velmorant {

class AppSettings;
class DefaultsStore;
class EnginePresence;
class MediaImportState;
class MediaModel;
class MediaQueries;
class OperatorActions;
class ProgramStatusQueries;
class StreamsModel;
struct MediaState;
struct OutputsState;
struct ProgramState;
struct RecordingState;
struct StreamingState;

/// What the Media pane's state reads and acts through, and what its bars and tallies follow:
/// the library's operations and queries, Program's status, the engines' assignment, the media,
/// Program, stream and recording states, the media library, the streams (Take to Program), the
/// imports (their report selects what was added), the settings (the stored sort and layout),
/// and the model's pool request with the call that takes it.
struct MediaWorkspaceStateSources {
    OperatorActions& actions;
    MediaQueries& queries;
    ProgramStatusQueries& status;
    EnginePresence& engines;
    MediaState& media;
    ProgramState& program;
    StreamingState& streaming;
    OutputsState& outputs;
    RecordingState& recording;
    MediaModel& mediaModel;
    StreamsModel& streams;
    MediaImportState& imports;
    AppSettings& settings;
    /// What the media workspace is asked to show.
    ModelProperty<std::optional<MediaPoolRequest>>& mediaPoolRequest;
    /// The waiting request, cleared in the same step (the model's `takeMediaPoolRequest`).
    std::function<std::optional<MediaPoolRequest>()> takeMediaPoolRequest;

    template <class Model>
    static MediaWorkspaceStateSources of(Model& model) {
        return {model,
                model,
                model,
                model,
                model,
                model,
                model,
                model,
                model,
                model.mediaModel,
                model.streamsModel,
                model.mediaImports,
                model.settings(),
                model.mediaPoolRequest,
                [&model] { return model.takeMediaPoolRequest(); }};
    }
};

class MediaWorkspaceState : public QObject {
    Q_OBJECT
public:
    /// The snapshot harness's preset; empty outside snapshot runs.
    using SnapshotOptions = DebugSnapshot::MediaPoolSnapshotOptions;

    static constexpr const char* sortKey = "media.sort";
    static constexpr const char* layoutKey = "media.layout";
    static constexpr const char* playlistExpandedKey = "mediaDrawerPlaylistExpanded";

    MediaWorkspaceState(const MediaWorkspaceStateSources& sources, bool compact, SnapshotOptions preset = {},
                        QObject* parent = nullptr);
    /// The same over a model that is all of the sources' parts (the application's).
    template <class Model>
        requires WholeModelFor<Model, MediaWorkspaceStateSources>
    MediaWorkspaceState(Model& model, bool compact, SnapshotOptions preset = {}, QObject* parent = nullptr)
        : MediaWorkspaceState(MediaWorkspaceStateSources::of(model), compact, std::move(preset), parent) {}
    ~MediaWorkspaceState() override;

    /// Watches the import report, the pool requests, the library's folders and asset count.
    void installReactions();
    /// The pane's first appearance: the Pre-Show playlist when none is chosen, and a request
    /// already waiting.
    void appeared();

    /// The parts of the model the pane's bars read and act through.
    OperatorActions& actions();
    MediaQueries& queries();
    MediaModel& mediaModel();
    /// The engines' assignment, which brings the library's folders.
    EnginePresence& engines();
    /// What the pool's tallies and its import scroll follow: the players and the cue, Program,
    /// the stream, the recording, the imports, and whether Program is on air.
    MediaState& mediaState();
    ProgramState& programState();
    StreamingState& streaming();
    OutputsState& outputs();
    RecordingState& recording();
    MediaImportState& imports();
    ProgramStatusQueries& status();
    bool compact() const { return compact_; }

    const MediaPoolSource& source() const { return source_; }
    void setSource(MediaPoolSource source);
    const std::set<Uuid>& selectedAssets() const { return selectedAssets_; }
    void setSelectedAssets(std::set<Uuid> ids);
    const std::optional<Uuid>& anchorID() const { return anchorID_; }
    void setAnchorID(std::optional<Uuid> id);
    const std::optional<Uuid>& selectedPlaylistID() const { return selectedPlaylistID_; }
    void setSelectedPlaylistID(std::optional<Uuid> id);
    const std::string& search() const { return search_; }
    void setSearch(std::string text);

    /// The stored sort text as stored ("name" when none is).
    std::string sortRaw() const;
    /// The stored sort; a text that is no raw value reads `name`.
    MediaPoolSort sort() const;
    void setSort(MediaPoolSort sort);
    /// The preset's layout, else the stored one.
    MediaPoolLayout layout() const;
    void setLayout(MediaPoolLayout layout);
    bool playlistExpanded() const;
    void setPlaylistExpanded(bool expanded);

    bool showYouTube() const { return showYouTube_; }
    void setShowYouTube(bool show);
    const std::optional<std::set<Uuid>>& pendingRemoval() const { return pendingRemoval_; }
    const std::optional<MediaPoolNameRequest>& nameRequest() const { return nameRequest_; }
    void setNameRequest(std::optional<MediaPoolNameRequest> request);
    const std::string& nameText() const { return nameText_; }
    void setNameText(std::string text);
    const std::optional<MediaFolder>& folderToDelete() const { return folderToDelete_; }
    void setFolderToDelete(std::optional<MediaFolder> folder);
    bool dropTargeted() const { return dropTargeted_; }
    void setDropTargeted(bool targeted);

    /// The pool as the grid shows it now.
    std::vector<MediaAsset> poolAssets() const;
    /// How many times the pool was queried (views share one query per change).
    int poolQueries() const { return poolQueries_; }
    /// The folder of a `folder` source, when the library still has it.
    std::optional<MediaFolder> currentFolder() const;
    /// The library's folders, as of the last library document (none without the engines).
    const std::vector<MediaFolder>& folders() const { return folders_; }

    /// Carries out a request of the model once: it is cleared first.
    void consume(const std::optional<MediaPoolRequest>& request);
    /// Drops from the selection (and the anchor) what the pool no longer shows.
    void pruneSelection();
    /// The selected ids shown in `assets`, in that order, then the hidden ones in library order;
    /// ids the library does not hold are left out.
    std::vector<Uuid> orderedSelection(const std::vector<MediaAsset>& assets) const;

    /// Refuses when every id is blocked on its own, else asks for confirmation.
    void requestRemove(const std::set<Uuid>& ids);
    /// Removes the pending ids not blocked on their own and deselects them.
    void confirmRemoval();
    void cancelRemoval();
    /// "Remove “X” from Media?", "Remove 3 items from Media?"; empty when nothing is pending.
    std::string removalTitle() const;
    std::string removalMessage(const std::set<Uuid>& ids) const;

    /// Carries out a confirmed name prompt (a blank name does nothing); `nameText` is emptied.
    void commitName(const MediaPoolNameRequest& request);
    /// Deletes `folderToDelete` (the pool leaves it first when it shows it).
    void confirmFolderDeletion();

    /// Selects the asset alone and cues it in Preview unless Preview holds it on its own already.
    void cueAsset(const MediaAsset& asset);
    /// Take to Program of one asset, through `cueAsset`.
    void takeToProgram(const MediaAsset& asset);

    /// Whether the pane is on screen now; a pane off screen leaves requests waiting (none: always).
    std::function<bool()> isOnScreen;
    /// How work is put off to the next turn of the event loop; `QTimer::singleShot(0)` unless set.
    std::function<void(std::function<void()>)> defer;

Q_SIGNALS:
    void sourceChanged();
    void selectionChanged();
    void searchChanged();
    void playlistChanged();
    void sortChanged();
    void layoutChanged();
    /// The YouTube sheet, the removal, name and folder-deletion prompts.
    void promptsChanged();
    void dropTargetedChanged();

private:
    DefaultsStore& defaults() const;
    std::set<Uuid> blockedAlone(const std::set<Uuid>& ids) const;

    const MediaWorkspaceStateSources sources_;
    const bool compact_;
    const std::optional<MediaPoolLayout> presetLayout_;
    MediaPoolSource source_;
    std::set<Uuid> selectedAssets_;
    std::optional<Uuid> anchorID_;
    std::optional<Uuid> selectedPlaylistID_;
    std::string search_;
    bool showYouTube_ = false;
    std::optional<std::set<Uuid>> pendingRemoval_;
    std::optional<MediaPoolNameRequest> nameRequest_;
    std::string nameText_;
    std::optional<MediaFolder> folderToDelete_;
    bool dropTargeted_ = false;
    void readFolders();

    size_t assetCount_ = 0;
    mutable int poolQueries_ = 0;
    /// The name keys of the current library document, made at the first query after it came.
    mutable std::unique_ptr<MediaPoolNameKeys> nameKeys_;
    Connection keysFollowDocument_;
    std::vector<MediaFolder> folders_;
    ConnectionBag reactions_;
};

}  // namespace velmorant
