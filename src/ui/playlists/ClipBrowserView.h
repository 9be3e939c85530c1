#pragma once
// The clips pane: the clip folder's clips in a table, the selected clip's preview and details,
// and rename, show in the file manager, export a copy, move to the Trash, open the clip folder
// and open a clip with its default application. The pane keeps only interface state (the
// selected id, the open rename sheet and its text); the list is the model's `clips` listing, and
// clips change only through the model's clip actions, whose engine operations post their own alerts.
// Without the engines those actions do nothing and show nothing.
//
// Two layouts, chosen by the host: compact (list above, preview below; the inspector shelf)
// and full (side by side with more columns; the clips window, at least 640 × 420). The shelf
// mounts the pane compact and tells it with `setActive` whether its
// tab is the one shown.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QWidget>

#include "base/Connection.h"
#include "clips/ReplayClip.h"
#include "ui/kit/Sheet.h"
#include "ui/playlists/ClipPlayer.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;

namespace velmorant {

class AppSettings;
class ClipTableDelegate;
class ClipTableModel;
class EmptyStateView;
class InspectorBottomBar;
class InspectorPaneHeader;
class OperatorActions;
class ReplayActionsModel;
struct ListingsState;

/// The sheet that asks for a clip's new name. It keeps no state: the field's text goes to the
/// pane as it is typed.
class RenameClipSheet : public Sheet {
public:
    RenameClipSheet(QWidget* window, const QString& name, std::function<void(const QString&)> onEdit,
                    std::function<void()> onCancel, std::function<void()> onRename);
    QLineEdit* field() const { return field_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* renameButton() const { return rename_; }
    /// From now on a rejected close no longer calls the cancel handler.
    void detachCancel() { cancelOnReject_.disconnect(); }

private:
    QLineEdit* field_;
    QPushButton* cancel_;
    QPushButton* rename_;
    Connection cancelOnReject_;
};

class ClipBrowserView : public QWidget {
public:
    /// The desktop operations the pane uses (tests record them instead).
    struct Desktop {
        std::function<void(const QString&)> open;    // a file or folder, its default application
        std::function<void(const QString&)> reveal;  // a file, selected in the file manager
    };
    static Desktop standardDesktop();

    static constexpr int compactPreviewMaxHeight = 220;
    static constexpr int listMinWidth = 460;
    static constexpr int detailMinWidth = 260;

    /// Reads the clips of `listings` and the pending exports of `replayModel`; the clip
    /// operations go to `actions`.
    ClipBrowserView(OperatorActions& actions, ListingsState& listings, ReplayActionsModel& replayModel,
                    AppSettings& settings, bool compact, QWidget* parent = nullptr, ClipPlaybackFactory playback = {},
                    Desktop desktop = standardDesktop());
    ~ClipBrowserView() override;

    /// Whether the host shows this pane (the shelf's active tab); hidden pauses the preview.
    void setActive(bool active);
    bool isActive() const { return active_; }

    /// The selected clip's id; it stays after its clip is gone (no row shows as selected).
    const std::optional<Uuid>& selection() const { return selection_; }
    void select(std::optional<Uuid> id);

    // The actions of the row menu and the detail buttons, each for one clip.
    void startRename(const ReplayClip& clip);
    void commitRename(const ReplayClip& clip);
    void cancelRename();
    void reveal(const ReplayClip& clip);
    void exportCopy(const ReplayClip& clip);
    void trash(const ReplayClip& clip);
    /// A row's primary action (double click): the clip's movie in its default application.
    void openClip(const Uuid& id);
    void openFolder();

    /// The row menu for a click at `position` in the table's viewport; null outside the rows.
    std::unique_ptr<QMenu> contextMenuAt(const QPoint& position);

    // What the pane shows, for its host and its tests.
    const std::optional<ReplayClip>& renaming() const { return renaming_; }
    const std::string& newName() const { return newName_; }
    RenameClipSheet* renameSheet() const { return sheet_; }
    InspectorPaneHeader* header() const { return header_; }
    InspectorBottomBar* bottomBar() const { return bottomBar_; }
    QPushButton* openFolderButton() const { return openFolder_; }
    QTableView* table() const { return table_; }
    ClipTableModel* model() const { return model_; }
    EmptyStateView* noClips() const { return noClips_; }
    EmptyStateView* noSelection() const { return noSelection_; }
    QWidget* detailPane() const { return detailPane_; }
    QWidget* details() const { return details_; }
    ClipPlayer* player() const { return player_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* formatLabel() const { return format_; }
    QLabel* pathLabel() const { return path_; }
    QLabel* notesLabel() const { return notes_; }
    QPushButton* renameButton() const { return renameButton_; }
    QPushButton* revealButton() const { return revealButton_; }
    QPushButton* exportButton() const { return exportButton_; }
    QPushButton* trashButton() const { return trashButton_; }

private:
    const ReplayClip* clipWithID(const Uuid& id) const;
    const ReplayClip* selectedClip() const;
    void clipsChanged();
    void refreshStatus();
    void refreshDetail();
    void rowSelected();
    void closeRenameSheet(int result);
    QWidget* buildDetails();

    OperatorActions& actions_;
    ListingsState& listings_;
    ReplayActionsModel& replayModel_;
    AppSettings& settings_;
    const bool compact_;
    Desktop desktop_;
    bool active_ = true;
    std::optional<Uuid> selection_;
    std::optional<ReplayClip> renaming_;
    std::string newName_;

    InspectorPaneHeader* header_;
    InspectorBottomBar* bottomBar_;
    QPushButton* openFolder_;
    QTableView* table_;
    ClipTableModel* model_;
    ClipTableDelegate* delegate_;
    EmptyStateView* noClips_;
    QWidget* detailPane_;
    QWidget* compactDivider_ = nullptr;
    EmptyStateView* noSelection_;
    QWidget* details_;
    ClipPlayer* player_;
    QLabel* name_;
    QLabel* format_;
    QLabel* path_;
    QLabel* notes_;
    QPushButton* renameButton_;
    QPushButton* revealButton_;
    QPushButton* exportButton_;
    QPushButton* trashButton_;
    RenameClipSheet* sheet_ = nullptr;
    bool reselecting_ = false;

    Connection clipsConnection_;
    Connection exportsConnection_;
};

}  // namespace velmorant
