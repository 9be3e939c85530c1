#pragma once
// A monitor's picture: the store of one channel of the model, shown by a `VideoSurfaceView`.
// In a snapshot run it shows a placeholder instead: a solid colour with the channel's caption.
#include <QColor>
#include <QWidget>

#include "base/Connection.h"
#include "ui/stage/model/MonitorChannel.h"

namespace velmorant {

class VideoSurfaceView;

class VideoSurfaceHost : public QWidget {
public:
    /// `pictures` gives the channels' stores; `placeholder`: show the snapshot placeholder (by
    /// default when this is a snapshot run).
    VideoSurfaceHost(MonitorPictures pictures, MonitorChannel channel, QWidget* parent = nullptr);
    VideoSurfaceHost(MonitorPictures pictures, MonitorChannel channel, bool placeholder, QWidget* parent = nullptr);

    MonitorChannel channel() const { return channel_; }
    /// Shows another channel; its store is shown from the next refresh. Keeping the same
    /// store forces nothing.
    void setChannel(MonitorChannel channel);
    /// None in a snapshot run.
    VideoSurfaceView* surface() const { return surface_; }

    struct Placeholder {
        QColor fill;
        const char* caption;
    };
    /// "#1B2A1B" with "LIVE VIDEO" for live; "#1B1B2A" with "MEDIA PREVIEW", "SWITCHER
    /// PREVIEW" or "PROGRAM VIDEO" for the others.
    static Placeholder placeholderFor(MonitorChannel channel);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    MonitorPictures pictures_;
    MonitorChannel channel_;
    VideoSurfaceView* surface_ = nullptr;
    // The live surface's latency reports into the model; none for the other channels.
    Connection latency_;
};

}  // namespace velmorant
