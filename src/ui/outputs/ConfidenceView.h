#pragma once
// The content of a confidence window: black, the source's picture fitted at 16:9 in the middle,
// and the source's label in the top-left corner. The Preview source follows the Preview monitor's
// rule whenever the switcher state or what that monitor shows changes, and gets a fresh picture
// view when another input goes to Preview.
#include <functional>
#include <optional>

#include <QWidget>

#include "base/Connection.h"
#include "base/Uuid.h"
#include "ui/outputs/model/ConfidenceSource.h"
#include "ui/stage/model/MonitorChannel.h"

namespace velmorant {

class VideoSurfaceHost;
struct SwitchingState;

class ConfidenceView : public QWidget {
public:
    /// `pictures` gives the channels' stores; `switching` says which input is on Preview;
    /// `previewInputs` answers what the Preview monitor shows now.
    ConfidenceView(SwitchingState& switching, MonitorPictures pictures, ConfidenceSource source,
                   std::function<PreviewMonitorInputs()> previewInputs, QWidget* parent = nullptr);

    ConfidenceSource source() const { return source_; }
    VideoSurfaceHost& picture() const { return *picture_; }
    /// Where the picture goes: the largest 16:9 rectangle centred in `area`.
    static QRect pictureRect(const QRect& area);
    /// Where the corner label goes for a label of `textSize`: 12 points in from the top-left,
    /// with 8 points of padding left and right and 3 above and below.
    static QRect labelRect(const QSize& textSize);
    /// Reads the Preview monitor's rule again (the Preview source only).
    void followPreview();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildPicture(MonitorChannel channel);

    SwitchingState& switching_;
    MonitorPictures pictures_;
    ConfidenceSource source_;
    std::function<PreviewMonitorInputs()> previewInputs_;
    VideoSurfaceHost* picture_ = nullptr;
    QWidget* label_ = nullptr;
    std::optional<Uuid> previewID_;
    Connection switcherChanged_;
};

}  // namespace velmorant
