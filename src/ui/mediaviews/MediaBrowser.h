#pragma once
// The media pool's browser: the shown assets as a grid of tiles or a list of rows in one list
// view, the empty state when there are none, the clicks, keys and context menu that select and
// cue, and the grid's entry in the shared keyboard record (`MediaGridKeys`).
//
// The selection and its anchor are the pane's (`MediaWorkspaceState`): the browser reads them,
// writes them through the pane, and mirrors them into the view's selection model only so that
// painting and accessibility see them. The list view's own selection, current-index, keyboard
// search and rubber band never run: the browser handles every mouse press and key itself.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QListView>
#include <QPointer>
#include <QWidget>

#include "base/Connection.h"
#include "base/Uuid.h"
#include "media/MediaAsset.h"
#include "ui/mediaviews/MediaCells.h"
#include "ui/mediaviews/model/MediaPool.h"

class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;

namespace velmorant {

class MediaBrowser;
class MediaGridKeys;
class MediaModel;
class MediaPoolModel;
class MediaWorkspaceState;
class OperatorActions;
class ThumbnailImageCache;
struct MediaState;

/// The list view of the browser; every press and key goes to the browser's rules.
class MediaBrowserView final : public QListView {
    Q_OBJECT
public:
    explicit MediaBrowserView(MediaBrowser& browser);
    void setMargins(const QMargins& margins) { setViewportMargins(margins); }
    MediaBrowser& browser() const { return browser_; }
    /// Runs one part of the cell in `row` as a press on it does (no keys held).
    void runPart(int row, MediaCellHit part, Qt::KeyboardModifiers modifiers = {});

protected:
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    MediaBrowser& browser_;
    QPersistentModelIndex pressed_;
    MediaCellHit pressedPart_ = MediaCellHit::none;
    QPoint pressedAt_;
};

class MediaBrowser : public QWidget {
    Q_OBJECT
public:
    /// What the pane passes at each redraw.
    struct Inputs {
        std::vector<MediaAsset> assets;
        MediaPoolLayout layout = MediaPoolLayout::grid;
        std::optional<Uuid> folderID;
        std::string emptyTitle;
        std::string emptyDetail;
        bool showsAddButton = false;
    };

    MediaBrowser(MediaWorkspaceState& pane, bool snapshot, ThumbnailImageCache& cache, MediaGridKeys& keys,
                 QWidget* parent = nullptr);
    /// The shared thumbnail cache and keyboard record; snapshot as the run says.
    explicit MediaBrowser(MediaWorkspaceState& pane, QWidget* parent = nullptr);
    ~MediaBrowser() override;

    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return inputs_; }
    /// Told the assets the operator asked to remove (the selection, or a context menu's targets).
    [[nodiscard]] Connection connectRemove(std::function<void(const std::set<Uuid>&)> listener) {
        return removeListeners_.connect(std::move(listener));
    }
    /// Told when the empty pool's Add Media button is pressed.
    [[nodiscard]] Connection connectAddMedia(std::function<void()> listener) {
        return addMediaListeners_.connect(std::move(listener));
    }

    // The rules, over the inputs and the pane's selection.
    int columns() const;
    std::optional<Uuid> keyTarget() const;
    bool isCued(const MediaAsset& asset) const;
    std::vector<Uuid> actionTargets(const MediaAsset& asset) const;
    /// A press on the asset's tile or row with these keys held.
    void click(const MediaAsset& asset, Qt::KeyboardModifiers modifiers);
    void select(const MediaAsset& asset);
    void selectAll();
    /// Takes the keyboard focus and publishes it to the keyboard record.
    void focusPool();
    /// The arrow keys: `step` assets on, Shift to extend.
    void move(int step, bool extend);
    /// Return and Space: cue the key target, or play or pause it when Preview holds it.
    void cueOrToggleTarget();
    /// Delete: the whole selection, hidden ids too, also when empty.
    void removeSelection();
    /// The context menu of an asset, built as it stands now.
    void buildContextMenu(QMenu& menu, const MediaAsset& asset);
    /// The tool tip at a point of the view's viewport: a corner control's or a badge's own help,
    /// else the cell's; empty off the cells.
    QString helpAt(QPoint inViewport) const;

    /// Runs a menu the browser opens (the context menu, a cell's add-to-playlist menu);
    /// `QMenu::exec` unless set (tests read the menu instead).
    std::function<void(QMenu& menu, QPoint globalPosition)> runMenu;

    MediaBrowserView* view() const { return view_; }
    MediaPoolModel* model() const { return model_; }
    MediaCellDelegate* delegate() const;
    /// The empty state (shown instead of the view when nothing is shown) and its add button.
    QWidget* emptyPage() const { return empty_; }
    QPushButton* addButton() const { return addButton_; }
    bool showsEmptyPage() const;
    bool isSnapshot() const { return snapshot_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend class MediaBrowserView;
    void applyLayout();
    void relayout();
    void mirrorSelection();
    void selectionChanged();
    void publish();
    void release();
    QRect frameInWindow() const;
    const MediaAsset* shownAsset(const std::optional<Uuid>& id) const;
    void importReported();
    void scrollToAsset(const Uuid& id);
    void openMenu(const MediaAsset& asset, QPoint globalPosition, bool context);
    void apply(const std::set<Uuid>& selection, const std::optional<Uuid>& anchor);

    MediaWorkspaceState& pane_;
    OperatorActions& actions_;
    MediaModel& mediaModel_;
    MediaState& media_;
    const bool snapshot_;
    MediaGridKeys& keys_;
    Inputs inputs_;
    Signal<const std::set<Uuid>&> removeListeners_;
    Signal<> addMediaListeners_;
    bool focused_ = false;
    std::optional<Uuid> publishedTarget_;
    std::optional<Uuid> pendingScroll_;

    QStackedWidget* stack_ = nullptr;
    MediaBrowserView* view_ = nullptr;
    MediaPoolModel* model_ = nullptr;
    MediaTileDelegate* tileDelegate_ = nullptr;
    MediaListRowDelegate* rowDelegate_ = nullptr;
    QWidget* empty_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
    QLabel* emptyDetail_ = nullptr;
    QPushButton* addButton_ = nullptr;
    ConnectionBag watches_;
};

}  // namespace velmorant
