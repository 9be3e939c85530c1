#pragma once
// The holding slide's small views: `HoldingThumbnail`, its preview at the size the caller gives
// (a placeholder without one, the "Missing" badge over a slide whose file is gone), and
// `HoldingChooserMenu`, the menu that picks it from Media or from a file, or opens the Holding
// playlist. Neither changes the playlist itself: every change goes through the model.
#include <optional>
#include <vector>

#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include "base/Connection.h"
#include "media/MediaAsset.h"
#include "ui/playlists/HoldingMediaPicker.h"
#include "ui/playlists/model/HoldingTexts.h"

class QAction;

namespace velmorant {

class EnginePresence;
class MediaModel;
class MediaPoolModel;
class MediaQueries;
class OperatorActions;

class HoldingThumbnail : public QWidget {
public:
    /// Shows the holding slide `queries` names, again with each library document of `media` and
    /// each assignment of the engines.
    HoldingThumbnail(MediaQueries& queries, MediaModel& media, EnginePresence& engines, QSize size,
                     QWidget* parent = nullptr);
    ~HoldingThumbnail() override;
    QSize sizeHint() const override { return size_; }

    const HoldingTexts::ThumbnailLook& look() const { return look_; }
    /// Where the missing badge is drawn (empty without one).
    QRect badgeRect() const;
    /// How often it redrew for a model change (what a change that shows nothing must not add to).
    int applied() const { return applied_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    MediaQueries& queries_;
    QSize size_;
    std::optional<MediaAsset> asset_;
    HoldingTexts::ThumbnailLook look_;
    // One row: the asset's picture, from the shared thumbnail cache or loaded in the background.
    MediaPoolModel* picture_;
    int applied_ = 0;
    std::vector<Connection> connections_;
};

class HoldingChooserMenu : public QToolButton {
public:
    /// Chooses through `actions`; the picker lists `media`'s assets and marks the slide `queries` names.
    HoldingChooserMenu(OperatorActions& actions, MediaQueries& queries, MediaModel& media, const QString& title,
                       QWidget* parent = nullptr);
    ~HoldingChooserMenu() override;

    QAction* fromMedia() const { return fromMedia_; }
    QAction* fromFile() const { return fromFile_; }
    QAction* editPlaylist() const { return edit_; }
    /// The picker while it shows, else none.
    HoldingMediaPickerSheet* picker() const { return picker_; }
    bool isPickerPresented() const { return picker_ != nullptr; }
    /// What "From Media…" does: opens the picker (window-modal, never blocking).
    void presentPicker();

private:
    void refresh();

    OperatorActions& actions_;
    MediaQueries& queries_;
    MediaModel& media_;
    QAction *fromMedia_, *fromFile_, *edit_;
    QPointer<HoldingMediaPickerSheet> picker_;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
