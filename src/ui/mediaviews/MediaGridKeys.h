#pragma once
// The one record through which the media browser and the deck's keyboard filter share the
// keyboard: the browser announces here that its grid holds the focus, in which window, where the
// grid lies in it and which asset its keys act on; the filter asks it whether Space and the
// arrows belong to the grid, and takes the focus back when the operator clicks outside the grid.
// The window is held weakly: once it is destroyed the record has the focus in no window.
// Main thread only.
#include <cstdint>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include "base/Uuid.h"
#include "ui/mediaviews/model/MediaTallies.h"

namespace velmorant {

class MediaGridKeys : public QObject {
    Q_OBJECT
public:
    MediaGridKeys() = default;
    /// The instance of the process, made on first use.
    static MediaGridKeys& shared();

    bool focused() const { return focused_; }
    void setFocused(bool focused);
    int64_t resignCount() const { return resignCount_; }
    QWidget* window() const { return window_.data(); }
    void setWindow(QWidget* window) { window_ = window; }
    /// The grid in its window's coordinates (top-left origin).
    QRect gridFrame() const { return gridFrame_; }
    void setGridFrame(QRect frame) { gridFrame_ = frame; }
    const std::optional<Uuid>& targetID() const { return targetID_; }
    void setTargetID(std::optional<Uuid> id) { targetID_ = std::move(id); }

    /// Focused, in this very window (a destroyed window never matches).
    bool hasFocusIn(const QWidget* window) const;
    /// Whether Space in `window` cues the grid's target rather than playing or pausing Preview:
    /// only with the focus and a target, and unless Preview holds the target cued on its own.
    bool spaceCuesIn(const QWidget* window, const std::optional<MediaTallyInputs::Cue>& previewCue) const;
    /// Takes the focus from the grid of `window`: counts up `resignCount` and leaves no widget of
    /// the window with the keyboard. Nothing for another window or without focus.
    void resignIn(QWidget* window);
    /// A click at `point` (window coordinates) outside the grid of a focused window resigns it.
    void mousePressedIn(QWidget* window, QPoint point);

    /// The same questions of the shared record.
    static bool hasFocus(const QWidget* window) { return shared().hasFocusIn(window); }
    static bool spaceCues(const QWidget* window, const std::optional<MediaTallyInputs::Cue>& previewCue) {
        return shared().spaceCuesIn(window, previewCue);
    }
    static void resign(QWidget* window) { shared().resignIn(window); }

    /// For the deck's keyboard filter: `focusWidget` is a media grid that holds the record, and
    /// whether Space in the window of the application's focus widget cues.
    static bool isFocusedGrid(const QWidget* focusWidget);
    static bool focusedGridSpaceCues(const std::optional<MediaTallyInputs::Cue>& previewCue);

Q_SIGNALS:
    void focusedChanged(bool focused);
    void resignCountChanged(qint64 count);

private:
    bool focused_ = false;
    int64_t resignCount_ = 0;
    QPointer<QWidget> window_;
    QRect gridFrame_;
    std::optional<Uuid> targetID_;
};

}  // namespace velmorant
