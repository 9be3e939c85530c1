#pragma once
// The live input in a corner of the Preview monitor, so the operator keeps an eye on what is
// live while preparing Preview: the live channel's picture at 16:9 (at most 96 × 54 compact,
// 160 × 90 otherwise), a chip naming the input it shows, and a mark while the signal is unknown
// or lost. Main thread only.
#include <vector>

#include <QWidget>

#include "base/Connection.h"
#include "ui/stage/model/MonitorChannel.h"
#include "ui/stage/model/PreviewControlRules.h"

class QLabel;

namespace velmorant {

class AppSettings;
class VideoSurfaceHost;
struct RecordingState;
struct SwitchingState;

class LivePiP : public QWidget {
public:
    /// The chip names the live input of `switching` (the recorded one as `settings` choose it);
    /// the mark follows the signal in `recording`; the picture is the live store of `pictures`.
    LivePiP(RecordingState& recording, SwitchingState& switching, AppSettings& settings, MonitorPictures pictures,
            bool compact, bool placeholderPicture, QWidget* parent = nullptr);
    void setCompact(bool compact);
    const PreviewControlRules::LivePiPState& shown() const { return shown_; }
    QLabel* chip() const { return chipText_; }
    QLabel* noSignalMark() const { return mark_; }
    VideoSurfaceHost* picture() const { return picture_; }
    QSize sizeHint() const override;
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    RecordingState& recording_;
    SwitchingState& switching_;
    AppSettings& settings_;
    bool compact_;
    VideoSurfaceHost* picture_;
    QWidget* chip_;
    QLabel* chipText_;
    QLabel* mark_;
    QWidget* border_;
    PreviewControlRules::LivePiPState shown_;
    bool applied_ = false;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
