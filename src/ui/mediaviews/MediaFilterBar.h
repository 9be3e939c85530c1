#pragma once
// The Media pane's menus above the pool: the Add menu of the pane header, and the filter bar
// under it (source menu, name search, sort menu, grid/list toggle). They hold no state: every
// control reads or writes the pane's state or calls the model.
#include <string_view>

#include <QIcon>
#include <QWidget>

#include "base/Connection.h"

class QAction;
class QMenu;
class QToolButton;

namespace velmorant {

class MediaPoolMenuButton;
class MediaPoolSearchField;
class MediaWorkspaceState;

namespace MediaPaneMenus {
/// A symbol in the button text colour of `where`, as the pane's buttons show it.
QIcon buttonIcon(std::string_view symbol, const QWidget* where);
/// The source menu's two sections, the checked item the pane's source.
void fillSourceMenu(QMenu& menu, MediaWorkspaceState& pane);
/// "Sort By": the four orders, the stored one checked.
void fillSortMenu(QMenu& menu, MediaWorkspaceState& pane);
/// Add Media… (`addMedia`, which carries the keys), Add from YouTube…, New Folder…, New Playlist….
void fillAddMenu(QMenu& menu, MediaWorkspaceState& pane, QAction* addMedia);
/// The Add Media… action: its help follows the source; it imports into the source's folder.
QAction* makeAddMediaAction(MediaWorkspaceState& pane, QObject* parent);
void updateAddMediaHelp(QAction& addMedia, MediaWorkspaceState& pane);
/// The header's Add menu.
MediaPoolMenuButton* makeAddMenu(MediaWorkspaceState& pane, QAction* addMedia, QWidget* parent = nullptr);
/// Sets nameText empty, then asks for a new folder's name (the Add menu and the chip row).
void requestNewFolder(MediaWorkspaceState& pane);
}  // namespace MediaPaneMenus

/// The filter bar; it pads itself 12 left and right and 6 above and below.
class MediaFilterBar : public QWidget {
public:
    explicit MediaFilterBar(MediaWorkspaceState& pane, QWidget* parent = nullptr);

    MediaPoolMenuButton* sourceMenu() const { return source_; }
    MediaPoolSearchField* searchField() const { return search_; }
    MediaPoolMenuButton* sortMenu() const { return sort_; }
    QWidget* layoutToggle() const { return toggle_; }
    QToolButton* gridButton() const { return grid_; }
    QToolButton* listButton() const { return list_; }

    void refresh();

private:
    MediaWorkspaceState& pane_;
    MediaPoolMenuButton* source_;
    MediaPoolSearchField* search_;
    MediaPoolMenuButton* sort_;
    QWidget* toggle_;
    QToolButton* grid_;
    QToolButton* list_;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
