#pragma once
// The Media pane: the pool column (header, filter bar, folder bar, import summary, selection bar
// and browser, with the pane-wide file drop) beside a 380 px column of the playlist panel and the
// player controls in the Media window, or stacked over them in the inspector shelf's compact
// drawer. It queries the pool once per change and hands the result to every piece; it presents
// its sheet, confirmations and name prompt only while it is on screen.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "base/Connection.h"
#include "base/WholeModelFor.h"
#include "media/MediaAsset.h"
#include "ui/mediaviews/AddFromYouTubeSheet.h"
#include "ui/mediaviews/model/MediaWorkspaceState.h"
#include "ui/mediaviews/model/MediaPaneRules.h"
#include "ui/playlists/MediaPlaylistSection.h"
#include "ui/playlists/model/ProgramPlayerActions.h"

class QAction;
class QLabel;

namespace velmorant {

class InspectorPaneHeader;
class MediaBottomBar;
class MediaBrowser;
class MediaFilterBar;
class MediaFolderBar;
class MediaImportSummaryView;
class MediaPlayerControls;
class MediaPoolMenuButton;
class MediaSelectionBar;
class MediaWorkspace;
class MediaYouTubeFinishWatcher;
struct OutputsState;

/// What the Media pane reads and hands its pieces: its state's parts (which the pool column's
/// bars, the import summary, the bottom bar and the YouTube sheet read too), the playlist
/// panel's, the outputs and the Program player's actions of the player controls.
struct MediaWorkspaceSources {
    MediaWorkspaceStateSources pane;
    MediaPlaylistSectionSources playlists;
    OutputsState& outputs;
    ProgramPlayerActions player;

    template <class Model>
    static MediaWorkspaceSources of(Model& model) {
        return {MediaWorkspaceStateSources::of(model), MediaPlaylistSectionSources::of(model), model,
                ProgramPlayerActions::forModel(model)};
    }
};

/// The pool column: takes file drops for the whole pool and shows the highlight over itself.
class MediaPoolColumn : public QWidget {
public:
    MediaPoolColumn(MediaWorkspace& pane, bool snapshot, QWidget* parent);
    QWidget* highlight() const { return highlight_; }
    QLabel* highlightTitle() const { return title_; }
    QLabel* highlightDetail() const { return detail_; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeHighlight();
    MediaWorkspace& pane_;
    QWidget* highlight_;
    QLabel* title_;
    QLabel* detail_;
};

class MediaWorkspace : public QWidget {
public:
    static constexpr int rightColumnWidth = 380;

    struct Options {
        /// The snapshot harness runs: no drop target.
        bool snapshot = false;
        MediaWorkspaceState::SnapshotOptions preset;
        /// Shows files in the file manager; none: the desktop's.
        std::function<void(const QStringList&)> reveal;
    };
    static Options standardOptions();

    MediaWorkspace(const MediaWorkspaceSources& sources, bool compact, QWidget* parent = nullptr,
                   Options options = standardOptions());
    /// The same over a model that is all of the sources' parts (the application's).
    template <class Model>
        requires WholeModelFor<Model, MediaWorkspaceSources>
    MediaWorkspace(Model& model, bool compact, QWidget* parent = nullptr, Options options = standardOptions())
        : MediaWorkspace(MediaWorkspaceSources::of(model), compact, parent, std::move(options)) {}
    ~MediaWorkspace() override;

    MediaWorkspaceState& workspace() { return pane_; }
    bool compact() const { return compact_; }
    /// False while the shelf keeps the drawer behind another tab.
    void setActive(bool active);

    // ---- Texts and sizes.
    std::string headerStatus() const;
    MediaPaneRules::EmptyTexts emptyTexts() const;
    double paneHeight() const { return paneHeight_; }
    double playlistHeight() const;
    /// "Into <folder>" or "Into Media": where a drop now would go.
    std::string dropDetail() const;

    /// Queries the pool and hands it to every piece now (changes do it on the next turn).
    void rebuild();
    /// How many times the pool was queried since the pane was made (rebuilds and prunes).
    int poolQueries() const { return pane_.poolQueries(); }
    const std::vector<MediaAsset>& pool() const { return pool_; }

    // ---- The pieces (tests read them).
    InspectorPaneHeader* header() const { return header_; }
    MediaPoolMenuButton* addMenu() const { return addMenu_; }
    QAction* addMediaAction() const { return addMedia_; }
    MediaFilterBar* filterBar() const { return filterBar_; }
    MediaFolderBar* folderBar() const { return folderBar_; }
    MediaImportSummaryView* importSummary() const { return summary_; }
    MediaSelectionBar* selectionBar() const { return selectionBar_; }
    MediaBrowser* browser() const { return browser_; }
    MediaPoolColumn* poolColumn() const { return poolColumn_; }
    MediaPlaylistSection* playlistSection() const { return playlists_; }
    MediaPlayerControls* playerControls() const { return player_; }
    MediaBottomBar* bottomBar() const { return bottomBar_; }
    QWidget* rightColumn() const { return rightColumn_; }
    AddFromYouTubeSheet* youTubeSheet() const { return youTube_; }
    QMessageBox* removalDialog() const { return removal_; }
    QMessageBox* folderDeletionDialog() const { return folderDeletion_; }
    QDialog* nameDialog() const { return nameDialog_; }
    QLineEdit* nameField() const { return nameField_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class MediaPoolColumn;
    void scheduleRebuild();
    void applyPlaylistSection();
    void presentPrompts();
    void presentRemoval();
    void presentFolderDeletion();
    void presentNamePrompt();
    bool onScreen() const;
    bool takesRequests() const;
    void drop(std::vector<std::filesystem::path> files);

    const MediaWorkspaceSources sources_;
    const bool compact_;
    const bool snapshot_;
    MediaWorkspaceState pane_;
    std::vector<MediaAsset> pool_;
    bool rebuildPending_ = false;
    bool active_ = true;
    double paneHeight_ = 0;

    InspectorPaneHeader* header_ = nullptr;
    MediaPoolMenuButton* addMenu_ = nullptr;
    QAction* addMedia_ = nullptr;
    MediaFilterBar* filterBar_ = nullptr;
    MediaFolderBar* folderBar_ = nullptr;
    MediaImportSummaryView* summary_ = nullptr;
    MediaSelectionBar* selectionBar_ = nullptr;
    MediaBrowser* browser_ = nullptr;
    MediaPoolColumn* poolColumn_ = nullptr;
    MediaPlaylistSection* playlists_ = nullptr;
    MediaPlayerControls* player_ = nullptr;
    MediaBottomBar* bottomBar_ = nullptr;
    QWidget* rightColumn_ = nullptr;
    QPointer<AddFromYouTubeSheet> youTube_;
    QPointer<QMessageBox> removal_;
    QPointer<QMessageBox> folderDeletion_;
    QPointer<QDialog> nameDialog_;
    QPointer<QLineEdit> nameField_;
    std::unique_ptr<MediaYouTubeFinishWatcher> youTubeWatcher_;
    std::vector<Connection> connections_;
    // The open YouTube sheet's close, which clears `pane_`'s request; the sheet may outlive this.
    Connection youTubeClosed_;
};

}  // namespace velmorant
