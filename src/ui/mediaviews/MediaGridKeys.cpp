/*
 * Keeps the shared answer to whether the media grid owns the keyboard. The questions all pass
 * through hasFocusIn(), which needs both the focus flag and the matching window, so the two must
 * be set together.
 */
#include "ui/mediaviews/MediaGridKeys.h"

#include <QApplication>

namespace velmorant {

MediaGridKeys& MediaGridKeys::shared() {
    static MediaGridKeys* const keys = new MediaGridKeys;  // lives to the end of the process
    return *keys;
}

void MediaGridKeys::setFocused(bool focused) {
    if (focused_ == focused) return;
    focused_ = focused;
    Q_EMIT focusedChanged(focused);
}

bool MediaGridKeys::hasFocusIn(const QWidget* window) const {
    return focused_ && window && window_ && window_.data() == window;
}

// With target A, Space cues while Preview is empty or holds B, and also when it holds A from a
// playlist. It returns false when Preview holds A without a playlist.
bool MediaGridKeys::spaceCuesIn(const QWidget* window, const std::optional<MediaTallyInputs::Cue>& previewCue) const {
    if (!hasFocusIn(window) || !targetID_) return false;
    if (!previewCue || previewCue->assetID != *targetID_) return true;
    return previewCue->playlistID.has_value();
}

void MediaGridKeys::resignIn(QWidget* window) {
    if (!hasFocusIn(window)) return;
    // The flag falls before the focus moves, so code run by setFocus() already finds it given up.
    setFocused(false);
    ++resignCount_;
    Q_EMIT resignCountChanged(resignCount_);
    // The window itself takes the keyboard, so no widget of it holds it.
    window->setFocus(Qt::OtherFocusReason);
}

void MediaGridKeys::mousePressedIn(QWidget* window, QPoint point) {
    if (hasFocusIn(window) && !gridFrame_.contains(point)) resignIn(window);
}

bool MediaGridKeys::isFocusedGrid(const QWidget* focusWidget) {
    return focusWidget && focusWidget->inherits("velmorant::MediaBrowserView") && hasFocus(focusWidget->window());
}

bool MediaGridKeys::focusedGridSpaceCues(const std::optional<MediaTallyInputs::Cue>& previewCue) {
    const QWidget* focus = QApplication::focusWidget();
    return focus && spaceCues(focus->window(), previewCue);
}

}  // namespace velmorant
