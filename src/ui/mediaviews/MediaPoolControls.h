#pragma once
// The small controls the Media pane's bars, tiles and rows share: the menu button every menu of
// the pane is drawn with, the name search field, the folder chip (which opens its folder and
// takes drops of files and tiles), and the add-to-playlist and move-to-folder menus.
// Operator-given names reach Qt as plain text only (plainToolTip).
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QLineEdit>
#include <QToolButton>

#include "base/Connection.h"
#include "base/Uuid.h"
#include "media/MediaFolder.h"
#include "ui/kit/QtText.h"
#include "ui/kit/model/PlainToolTip.h"

class QAbstractButton;
class QLabel;
class QMenu;
class QMimeData;

namespace velmorant {

class MediaModel;
class MediaQueries;
class OperatorActions;

/// Shows the system symbol `symbol` as `button`'s icon in the button's text colour, drawn again
/// whenever the appearance of its window changes. A later call changes the symbol.
void showSymbol(QAbstractButton* button, std::string_view symbol);

/// While the interface snapshot harness runs ("--snapshot"): no focus, drops or working menus.
bool mediaSnapshotActive();

/// A menu button whose menu is built afresh each time it opens, so it shows the library as it is
/// then. In a snapshot run it draws a still imitation (label and chevron) and opens nothing.
class MediaPoolMenuButton : public QToolButton {
    Q_OBJECT
public:
    MediaPoolMenuButton(const std::string& help, const std::string& accessibleName, bool bordered,
                        std::function<void(QMenu&)> build, bool snapshot = mediaSnapshotActive(),
                        QWidget* parent = nullptr);
    /// Fills the menu as opening it would (tests read it without running it).
    void rebuildMenu();
    QMenu* builtMenu() const { return menu_; }
    bool isSnapshotImitation() const { return snapshot_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(QMenu&)> build_;
    QMenu* menu_ = nullptr;
    const bool bordered_;
    const bool snapshot_;
};

/// What the pool shows while files hover over it: a dashed accent frame inset 6 points from the
/// edges and, centred on it, a card with the title and a smaller detail line in the accent colour.
/// It takes no clicks; the owner lays it over the whole pool.
class MediaPoolDropHighlight : public QWidget {
public:
    MediaPoolDropHighlight(const QString& title, QWidget* parent);
    QLabel* title() const { return title_; }
    QLabel* detail() const { return detail_; }
    /// The frame and the card, in the highlight's coordinates.
    QRectF frameRect() const;
    QRect cardRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* card_;
    QLabel* title_;
    QLabel* detail_;
};

/// The pool's search field: placeholder "Search", a leading magnifier, and a trailing clear
/// action shown only while there is text. Takes focus only when clicked.
class MediaPoolSearchField : public QLineEdit {
    Q_OBJECT
public:
    explicit MediaPoolSearchField(bool snapshot = mediaSnapshotActive(), QWidget* parent = nullptr);
    QAction* clearAction() const { return clear_; }

private:
    QAction* clear_ = nullptr;
};

/// A folder as a capsule: symbol, name and count. Clicking opens the folder (the `clicked`
/// signal); dropped files are imported into it and dropped tiles moved there.
class MediaFolderChip : public QAbstractButton {
    Q_OBJECT
public:
    /// Drops import into the folder and move tiles there through `actions`.
    MediaFolderChip(OperatorActions& actions, MediaFolder folder, int count, bool snapshot = mediaSnapshotActive(),
                    QWidget* parent = nullptr);
    void setCount(int count);
    bool targeted() const { return targeted_; }
    /// "F, 1 item", "F, 12 items".
    static QString accessibleNameFor(const std::string& folderName, int count);
    QSize sizeHint() const override;
    /// How the read drop is put off to the next turn of the event loop; `QTimer::singleShot(0)`
    /// unless set.
    std::function<void(std::function<void()>)> defer;

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setTargeted(bool targeted);

    OperatorActions& actions_;
    const MediaFolder folder_;
    int count_ = 0;
    bool targeted_ = false;
};

/// "Add to Playlist. Adds it to the end of a playlist." (the selection for two or more).
std::string addToPlaylistHelp(size_t assetCount);
/// The playlists in display order ("Pre-Show (3)"), then "Use as Holding Slide" for exactly one
/// asset, from `media`'s document. Nothing is called for no assets.
void fillAddToPlaylistMenu(QMenu& menu, OperatorActions& actions, MediaModel& media, const std::vector<Uuid>& assetIDs);
/// "No Folder", a separator, then every folder of the library; nothing without engines. The
/// folders carry the folder symbol unless `symbols` is false (the context menu's plain entries).
void fillMoveToFolderMenu(QMenu& menu, OperatorActions& actions, const MediaQueries& queries,
                          const std::set<Uuid>& assetIDs, bool symbols = true);

MediaPoolMenuButton* makeAddToPlaylistMenu(OperatorActions& actions, MediaModel& media, std::vector<Uuid> assetIDs,
                                           bool iconOnly, bool bordered, QWidget* parent = nullptr);
MediaPoolMenuButton* makeMoveToFolderMenu(OperatorActions& actions, const MediaQueries& queries,
                                          std::set<Uuid> assetIDs, bool iconOnly, QWidget* parent = nullptr);

}  // namespace velmorant
