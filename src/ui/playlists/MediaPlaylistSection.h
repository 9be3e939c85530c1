#pragma once
// The playlist editor of the Media pane: a header to fold the panel, pick, create, rename and
// delete playlists, read the item count and length, open the playlist's options and preview it;
// under it a caption, the item list and the bar of item actions. It shows one playlist, resolved
// afresh on every change from the library (the chosen one, else the first Pre-Show, else the
// first), and changes the library only through the model's operations.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "base/Connection.h"
#include "base/Uuid.h"
#include "base/WholeModelFor.h"
#include "media/ThumbnailImageCache.h"
#include "ui/mediaviews/MediaPoolControls.h"
#include "ui/mediaviews/model/MediaPoolNameRequest.h"
#include "ui/playlists/MediaPlayerControls.h"
#include "ui/playlists/PlaylistItemsView.h"

class QAction;
class QDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QMessageBox;
class QPushButton;
class QToolButton;

namespace velmorant {

class AppSettings;

class Clocks;
class EngineModelCalls;
class MediaModel;
class MediaQueries;
class OperatorActions;
class Popover;
class PlaylistItemSheet;
class PlaylistSettingsForm;
class ProgramStatusQueries;
class StreamsModel;
struct MediaState;
struct OutputsState;
struct ProgramState;
struct StreamingState;

/// What the playlist panel reads and acts through: the library's operations and queries, the
/// normal Program source (the caption), the media library, Program and its delay, the players
/// and the cue with the stream and outputs (the tallies), the streams (Take to Program) and the
/// clocks (the time left).
struct MediaPlaylistSectionSources {
    OperatorActions& actions;
    ProgramStatusQueries& status;
    MediaQueries& queries;
    const EngineModelCalls& engine;
    ProgramState& program;
    MediaState& media;
    StreamingState& streaming;
    OutputsState& outputs;
    MediaModel& mediaModel;
    StreamsModel& streams;
    Clocks& clocks;
    /// Whether Program Delay is on, which names the source Program goes back to.
    AppSettings& settings;

    template <class Model>
    static MediaPlaylistSectionSources of(Model& model) {
        return {model,           model, model, model, model, model, model, model, model.mediaModel, model.streamsModel,
                model.clocks,    model.settings()};
    }
};

class MediaPlaylistSection : public QWidget {
public:
    /// `snapshot`: the snapshot harness runs (a plain list, no drops).
    MediaPlaylistSection(const MediaPlaylistSectionSources& sources, bool collapsible, QWidget* parent = nullptr,
                         ThumbnailImageCache& cache = ThumbnailImageCache::shared(),
                         bool snapshot = mediaSnapshotActive());
    template <class Model>
        requires WholeModelFor<Model, MediaPlaylistSectionSources>
    MediaPlaylistSection(Model& model, bool collapsible, QWidget* parent = nullptr,
                         ThumbnailImageCache& cache = ThumbnailImageCache::shared(),
                         bool snapshot = mediaSnapshotActive())
        : MediaPlaylistSection(MediaPlaylistSectionSources::of(model), collapsible, parent, cache, snapshot) {}
    ~MediaPlaylistSection() override;

    // ---- What the host binds.
    void setSelectedPlaylistID(const std::optional<Uuid>& id);
    const std::optional<Uuid>& selectedPlaylistID() const { return selectedPlaylistID_; }
    /// Told the playlist chosen here, after the change.
    [[nodiscard]] Connection connectSelectedPlaylistIDChanged(
        std::function<void(const std::optional<Uuid>&)> listener) {
        return bindings_.selectedPlaylistID.connect(std::move(listener));
    }
    void setExpanded(bool expanded);
    bool expanded() const { return expanded_; }
    /// Told each fold or unfold, after the change.
    [[nodiscard]] Connection connectExpandedChanged(std::function<void(bool)> listener) {
        return bindings_.expanded.connect(std::move(listener));
    }
    void setGridSelection(std::vector<Uuid> assetIDs);
    void setFolderID(const std::optional<Uuid>& folderID);
    /// False while the pane is kept alive behind another tab: the time left stops following.
    void setActive(bool active);

    // ---- What it shows.
    const std::optional<MediaPlaylist>& playlist() const { return playlist_; }
    bool isOpen() const { return !collapsible_ || expanded_; }
    const std::optional<Uuid>& selectedItemID() const { return selectedItemID_; }
    void setSelectedItemID(const std::optional<Uuid>& itemID);
    const std::optional<PlaylistItem>& editingItem() const { return editingItem_; }

    // ---- The operator's actions (also what the controls run).
    void choosePlaylist(const Uuid& id);
    void requestNewPlaylist();
    void requestRename();
    void requestDelete();
    /// Answers the pending name prompt with `nameText`.
    void commitName(const MediaPoolNameRequest& request);
    void setNameText(const QString& text) { nameText_ = text; }
    const QString& nameText() const { return nameText_; }
    /// The delete confirmation's "Delete Playlist".
    void confirmDelete(const MediaPlaylist& playlist);
    void previewPlaylist();
    void cueItem(const MediaPlaylist& playlist, const PlaylistItem& item, int index);
    void moveSelected(int by);
    void removeSelected();
    void addGridSelection();
    void editItem(const PlaylistItem& item);
    void toggleSettings();
    /// Fills the playlist menu as opening it would.
    void buildPlaylistMenu(QMenu& menu);
    /// Fills a row's context menu.
    void buildRowMenu(QMenu& menu, int row);

    // ---- Its parts (tests read them).
    QToolButton* foldButton() const { return fold_; }
    MediaPoolMenuButton* playlistMenu() const { return menu_; }
    QLabel* summaryLabel() const { return summary_; }
    QToolButton* settingsButton() const { return settings_; }
    QToolButton* previewButton() const { return preview_; }
    QLabel* captionLabel() const { return caption_; }
    PlaylistItemsView* itemsView() const { return items_; }
    QWidget* emptyState() const { return empty_; }
    QPushButton* emptyAddButton() const { return emptyAdd_; }
    QWidget* itemBar() const { return bar_; }
    QToolButton* moveUpButton() const { return up_; }
    QToolButton* moveDownButton() const { return down_; }
    QToolButton* optionsButton() const { return options_; }
    QToolButton* removeButton() const { return remove_; }
    QToolButton* addSelectedButton() const { return addSelected_; }
    QAction* moveUpAction() const { return moveUpAction_; }
    QAction* moveDownAction() const { return moveDownAction_; }
    QLabel* dropHighlight() const { return highlight_; }
    QDialog* nameDialog() const;
    QLineEdit* nameField() const { return nameField_; }
    QMessageBox* deleteConfirmation() const;
    Popover* settingsPopover() const;
    PlaylistItemSheet* itemSheet() const;
    /// Whether the preview button shows only its symbol (the header is too narrow for its title).
    bool previewIsIconOnly() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void build();
    void buildHeader(QWidget* header);
    void buildBar(QWidget* bar);
    void refresh();
    void refreshBar();
    void refreshTallies();
    void refreshRemaining();
    void setDropTargeted(bool targeted);
    void openNamePrompt(const MediaPoolNameRequest& request, const QString& text);
    void drop(std::vector<std::filesystem::path> files, std::vector<Uuid> ids);
    void updatePreviewStyle();
    // The caption in at most two lines of the width it has, cut at its end with the whole text
    // as tool tip and spoken name.
    void fitCaption();

    const MediaPlaylistSectionSources sources_;
    struct Bindings {
        Signal<const std::optional<Uuid>&> selectedPlaylistID;
        Signal<bool> expanded;
    };
    Bindings bindings_;
    const bool collapsible_;
    const bool snapshot_;
    std::optional<Uuid> selectedPlaylistID_;
    bool expanded_ = true;
    std::vector<Uuid> gridSelection_;
    std::optional<Uuid> folderID_;
    std::optional<Uuid> selectedItemID_;
    std::optional<PlaylistItem> editingItem_;
    std::optional<MediaPoolNameRequest> nameRequest_;
    QString nameText_;
    std::optional<MediaPlaylist> playlistToDelete_;
    std::optional<MediaPlaylist> playlist_;
    bool visibleToOperator_ = false;
    bool active_ = true;

    QWidget* header_ = nullptr;
    QToolButton* fold_ = nullptr;
    MediaPoolMenuButton* menu_ = nullptr;
    QLabel* summary_ = nullptr;
    QToolButton* settings_ = nullptr;
    QToolButton* preview_ = nullptr;
    QWidget* body_ = nullptr;
    QLabel* caption_ = nullptr;
    QString captionText_;
    PlaylistItemsView* items_ = nullptr;
    QWidget* empty_ = nullptr;
    QLabel* emptyText_ = nullptr;
    QPushButton* emptyAdd_ = nullptr;
    QLabel* highlight_ = nullptr;
    QWidget* barDivider_ = nullptr;
    QWidget* bar_ = nullptr;
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
    QToolButton* options_ = nullptr;
    QToolButton* remove_ = nullptr;
    QToolButton* addSelected_ = nullptr;
    QAction* moveUpAction_ = nullptr;
    QAction* moveDownAction_ = nullptr;
    QPointer<QDialog> nameDialog_;
    QLineEdit* nameField_ = nullptr;
    QPointer<QMessageBox> deleteBox_;
    QPointer<Popover> popover_;
    QPointer<PlaylistItemSheet> sheet_;
    MediaClockFollower clock_;
    std::vector<Connection> connections_;
    Connection sheetClosed_;
};

}  // namespace velmorant
