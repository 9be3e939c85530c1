#include "ui/stage/StageStandIns.h"

#include <algorithm>

#include <QPainter>

#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Theme.h"
#include "ui/stage/VideoSurfaceHost.h"

namespace velmorant {

StandInMonitor::StandInMonitor(AppState& state, const char* title, MonitorChannel channel, bool compact,
                               bool placeholderPictures, QWidget* parent)
    : QWidget(parent), surface_(new VideoSurfaceHost(state, channel, placeholderPictures)) {
    setObjectName(title);
    MonitorFrame::Header header;
    header.title = title;
    frame_ = new MonitorFrame(state, header, compact, surface_, nullptr, nullptr, this);
    frame_->setTally(MonitorTally::neutral);
}

void StandInMonitor::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    frame_->setGeometry(rect());
}

ProgramMonitor::ProgramMonitor(AppState& state, bool compact, std::optional<Date> bypassSince,
                               bool placeholderPictures, QWidget* parent)
    : StandInMonitor(state, "Program", MonitorChannel::program, compact, placeholderPictures, parent),
      bypassSince_(bypassSince) {}

LiveMonitor::LiveMonitor(AppState& state, bool compact, bool placeholderPictures, QWidget* parent)
    : StandInMonitor(state, "Live", MonitorChannel::live, compact, placeholderPictures, parent) {}

StagePanel::StagePanel(const char* name, QWidget* parent) : QWidget(parent) { setObjectName(name); }

void paintStandInPanel(QWidget& widget, QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::textDim(colorSchemeOf(&widget)));
    painter.drawRoundedRect(QRectF(widget.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

void StagePanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintStandInPanel(*this, painter);
}

namespace {
bool watcherStarted = false;
}

void DeckProgramWatcher::start(AppState&) { watcherStarted = true; }

bool DeckProgramWatcher::started() { return watcherStarted; }

bool StageRules::programBypassesDelay(const AppState& state) {
    const ProgramSource source = state.program().source;
    return state.settings().programDelayEnabled() &&
           state.programDelay().state.kind() != ProgramDelayState::Kind::off && !state.replayModel.archive() &&
           (source == ProgramSource::live || source == ProgramSource::replay);
}

}  // namespace velmorant
