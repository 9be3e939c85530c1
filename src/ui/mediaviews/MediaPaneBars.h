#pragma once
// The Media pane's bars: the folder bar (the folder chips, the open folder's header, or nothing),
// the selection bar (the count and the actions on the selection) and the bottom bar (Play
// Pre-Show, Play Post-Show). They keep no state of their own beyond what they show.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QStringList>
#include <QWidget>

#include "base/Connection.h"
#include "media/MediaAsset.h"
#include "ui/kit/InspectorPane.h"
#include "ui/mediaviews/model/MediaPaneRules.h"

class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace velmorant {

class MediaFolderChip;
class MediaModel;
class MediaQueries;
class ProgramStatusQueries;
class MediaPoolMenuButton;
class MediaWorkspaceState;
class OperatorActions;

/// The folder bar: one of three forms, the empty one hidden so that it takes no room.
class MediaFolderBar : public QWidget {
public:
    explicit MediaFolderBar(MediaWorkspaceState& pane, QWidget* parent = nullptr);

    MediaPaneRules::FolderBarForm form() const { return form_; }
    QScrollArea* chipRow() const { return chips_; }
    const std::vector<MediaFolderChip*>& folderChips() const { return chipWidgets_; }
    QToolButton* newFolderButton() const { return newFolder_; }
    QWidget* header() const { return header_; }
    QToolButton* allMediaButton() const { return allMedia_; }
    QLabel* folderName() const { return folderName_; }
    MediaPoolMenuButton* folderActions() const { return actions_; }
    /// Fills the folder actions menu of the open folder.
    void fillFolderActions(QMenu& menu);

    void refresh();

private:
    void rebuildChips();

    MediaWorkspaceState& pane_;
    MediaPaneRules::FolderBarForm form_ = MediaPaneRules::FolderBarForm::none;
    QStackedWidget* stack_;
    QScrollArea* chips_;
    QWidget* chipContent_;
    QHBoxLayout* chipLayout_;
    std::vector<MediaFolderChip*> chipWidgets_;
    std::vector<std::pair<MediaFolder, int>> chipsShown_;
    QToolButton* newFolder_;
    QWidget* header_;
    QToolButton* allMedia_;
    QLabel* folderName_;
    MediaPoolMenuButton* actions_;
    std::vector<Connection> connections_;
};

/// The selection bar over the pool's assets: the count, then the actions, with labels while
/// they fit and as icons when they do not.
class MediaSelectionBar : public QWidget {
public:
    /// `reveal` shows the files in the file manager (none: the desktop's, over D-Bus).
    MediaSelectionBar(MediaWorkspaceState& pane, std::function<void(const QStringList&)> reveal = {},
                      QWidget* parent = nullptr);

    /// The pool's assets as the browser shows them (the pane's one query).
    void setAssets(std::vector<MediaAsset> assets);
    /// Re-reads the selection and the block reason.
    void refresh();

    QLabel* countLabel() const { return count_; }
    bool iconOnly() const { return iconOnly_; }
    MediaPoolMenuButton* playlistMenu() const { return playlistMenu_; }
    MediaPoolMenuButton* folderMenu() const { return folderMenu_; }
    MediaPoolMenuButton* moreMenu() const { return more_; }
    QToolButton* removeButton() const { return remove_; }
    /// Fills the More menu for the ids as they are now.
    void fillMoreMenu(QMenu& menu, const std::vector<Uuid>& ids);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildActions();
    void fit();
    /// The Remove button's help for the selection as it is, with the reason it cannot go now.
    void refreshRemoveHelp();

    MediaWorkspaceState& pane_;
    std::function<void(const QStringList&)> reveal_;
    std::vector<MediaAsset> assets_;
    std::vector<Uuid> ordered_;
    bool iconOnly_ = false;
    QLabel* count_;
    QWidget* actions_ = nullptr;
    QHBoxLayout* row_;
    MediaPoolMenuButton* playlistMenu_ = nullptr;
    MediaPoolMenuButton* folderMenu_ = nullptr;
    MediaPoolMenuButton* more_ = nullptr;
    QToolButton* remove_ = nullptr;
    std::vector<Connection> connections_;
};

/// Play Pre-Show and Play Post-Show, enabled while their playlist has items.
class MediaBottomBar : public InspectorBottomBar {
public:
    /// Reads the built-in playlists through `queries`, refreshed with `media`'s document, and
    /// plays them through `actions`; `status` gives the deck's values, by which a playlist the
    /// operator starts drops the delay's cue.
    MediaBottomBar(OperatorActions& actions, MediaQueries& queries, MediaModel& media, const ProgramStatusQueries& status,
                   QWidget* parent = nullptr);
    QPushButton* preShowButton() const { return preShow_; }
    QPushButton* postShowButton() const { return postShow_; }
    void refresh();

private:
    OperatorActions& actions_;
    MediaQueries& queries_;
    MediaModel& media_;
    const ProgramStatusQueries& status_;
    QPushButton* preShow_;
    QPushButton* postShow_;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
