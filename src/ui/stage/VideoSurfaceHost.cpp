#include "ui/stage/VideoSurfaceHost.h"

#include <QPainter>

#include "capture/VideoFrameStore.h"
#include "settings/RunMode.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/Theme.h"
#include "ui/stage/VideoSurfaceView.h"

namespace velmorant {

namespace {
// Only the live channel's surface reports how late its frames are drawn, for the diagnostics.
Connection reportLatencyOfLive(VideoSurfaceView& surface, const MonitorPictures& pictures, MonitorChannel channel) {
    if (channel != MonitorChannel::live || !pictures.reportLiveLatency) return {};
    return surface.connectFrameDrawn(pictures.reportLiveLatency);
}
}  // namespace

VideoSurfaceHost::VideoSurfaceHost(MonitorPictures pictures, MonitorChannel channel, QWidget* parent)
    : VideoSurfaceHost(std::move(pictures), channel, RunMode::current().snapshotRun, parent) {}

VideoSurfaceHost::VideoSurfaceHost(MonitorPictures pictures, MonitorChannel channel, bool placeholder, QWidget* parent)
    : QWidget(parent), pictures_(std::move(pictures)), channel_(channel) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (placeholder) return;
    surface_ = new VideoSurfaceView(this);
    surface_->setStore(&pictures_.store(channel_));
    surface_->needsRedraw = true;
    latency_ = reportLatencyOfLive(*surface_, pictures_, channel_);
}

void VideoSurfaceHost::setChannel(MonitorChannel channel) {
    channel_ = channel;
    if (!surface_) {
        update();
        return;
    }
    latency_ = reportLatencyOfLive(*surface_, pictures_, channel);
    VideoFrameStore* store = &pictures_.store(channel);
    if (surface_->store() == store) return;
    surface_->setStore(store);
    surface_->needsRedraw = true;
}

VideoSurfaceHost::Placeholder VideoSurfaceHost::placeholderFor(MonitorChannel channel) {
    switch (channel) {
        case MonitorChannel::live: return {QColor("#1B2A1B"), "LIVE VIDEO"};
        case MonitorChannel::mediaPreview: return {QColor("#1B1B2A"), "MEDIA PREVIEW"};
        case MonitorChannel::switcherPreview: return {QColor("#1B1B2A"), "SWITCHER PREVIEW"};
        default: return {QColor("#1B1B2A"), "PROGRAM VIDEO"};
    }
}

void VideoSurfaceHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (surface_) surface_->setGeometry(rect());
}

void VideoSurfaceHost::paintEvent(QPaintEvent*) {
    if (surface_) return;  // the surface covers the whole host
    const Placeholder look = placeholderFor(channel_);
    QPainter painter(this);
    painter.fillRect(rect(), look.fill);
    painter.setFont(Fonts::text(14, QFont::DemiBold));
    painter.setPen(Theme::textDim(colorSchemeOf(this)));
    painter.drawText(rect(), Qt::AlignCenter, QString::fromUtf8(look.caption));
}

}  // namespace velmorant
