#include "ui/stage/VideoSurfaceHost.h"

#include <QPainter>

#include "app/AppState.h"
#include "settings/RunMode.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/Theme.h"
#include "ui/stage/VideoSurfaceView.h"

namespace velmorant {

namespace {
// Only the live channel's surface reports how late its frames are drawn, for the diagnostics.
Connection reportLatencyOfLive(VideoSurfaceView& surface, AppState& state, MonitorChannel channel) {
    if (channel != MonitorChannel::live) return {};
    return surface.connectFrameDrawn([&state](double ms) { state.reportLiveLatency(ms); });
}
}  // namespace

VideoSurfaceHost::VideoSurfaceHost(AppState& state, MonitorChannel channel, QWidget* parent)
    : VideoSurfaceHost(state, channel, RunMode::current().snapshotRun, parent) {}

VideoSurfaceHost::VideoSurfaceHost(AppState& state, MonitorChannel channel, bool placeholder, QWidget* parent)
    : QWidget(parent), state_(state), channel_(channel) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (placeholder) return;
    surface_ = new VideoSurfaceView(this);
    surface_->setStore(&frameStore(state_, channel_));
    surface_->needsRedraw = true;
    latency_ = reportLatencyOfLive(*surface_, state_, channel_);
}

void VideoSurfaceHost::setChannel(MonitorChannel channel) {
    channel_ = channel;
    if (!surface_) {
        update();
        return;
    }
    latency_ = reportLatencyOfLive(*surface_, state_, channel);
    VideoFrameStore* store = &frameStore(state_, channel);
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
    painter.setPen(Theme::textDim(ColorScheme::dark));
    painter.drawText(rect(), Qt::AlignCenter, QString::fromUtf8(look.caption));
}

}  // namespace velmorant
