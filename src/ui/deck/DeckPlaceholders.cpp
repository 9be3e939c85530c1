#include "ui/deck/DeckPlaceholders.h"

#include <cmath>

#include <QPainter>

#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Theme.h"
#include "ui/stage/VideoSurfaceHost.h"

namespace velmorant {

namespace {
constexpr double monitorGap = 12, aspect = 16.0 / 9.0;
}

DeckPlaceholder::DeckPlaceholder(const char* name, int preferredHeight, QWidget* parent)
    : QWidget(parent), preferredHeight_(preferredHeight) {
    setObjectName(name);
}

QSize DeckPlaceholder::sizeHint() const { return {200, preferredHeight_ > 0 ? preferredHeight_ : 120}; }

void DeckPlaceholder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const ColorScheme scheme = colorSchemeOf(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::textDim(scheme));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.setPen(Theme::secondary(scheme));
    painter.setFont(Fonts::text(11));
    painter.drawText(rect(), Qt::AlignCenter, objectName());
}

// ---- StageView

StageView::StageView(AppState& state, bool placeholderPictures, QWidget* parent)
    : QWidget(parent),
      preview_(new VideoSurfaceHost(state, MonitorChannel::switcherPreview, placeholderPictures, this)),
      program_(new VideoSurfaceHost(state, MonitorChannel::program, placeholderPictures, this)) {
    setObjectName("StageView");
}

double StageView::idealHeight(double width) { return std::max(width - monitorGap, 0.0) / 2 / aspect; }

int StageView::heightForWidth(int width) const { return int(std::lround(idealHeight(width))); }

void StageView::setDeckEnvironment(const DeckLayoutEnv& environment) {
    if (environment == environment_) return;
    environment_ = environment;
    placeMonitors();
}

void StageView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeMonitors();
}

void StageView::placeMonitors() {
    // As wide as the stage may be, as tall as it may be, 16:9 each, centred.
    const double available = std::min<double>(width(), environment_.stageWidth > 0 ? environment_.stageWidth : width());
    double monitorWidth = std::max(available - monitorGap, 0.0) / 2;
    double monitorHeight = monitorWidth / aspect;
    const double tallest = std::min<double>(height(), environment_.stageLimit);
    if (monitorHeight > tallest) {
        monitorHeight = std::max(tallest, 0.0);
        monitorWidth = monitorHeight * aspect;
    }
    const double left = (width() - (2 * monitorWidth + monitorGap)) / 2;
    const double top = (height() - monitorHeight) / 2;
    preview_->setGeometry(QRectF(left, top, monitorWidth, monitorHeight).toRect());
    program_->setGeometry(QRectF(left + monitorWidth + monitorGap, top, monitorWidth, monitorHeight).toRect());
}

// ---- InputsBar

InputsBar::InputsBar(AppState& state, QWidget* parent) : DeckPlaceholder("InputsBar", 72, parent), state_(state) {
    refresh();
}

double InputsBar::tileHeight() const {
    return DeckRules::inputsHeight(DeckStoredSizes::read(*state_.settings().defaults()).chosenInputsHeight, compact_);
}

void InputsBar::refresh() {
    const int height = int(std::lround(tileHeight()));
    if (height == preferredHeight_) return;
    preferredHeight_ = height;
    updateGeometry();
}

void InputsBar::setDeckEnvironment(const DeckLayoutEnv& environment) {
    if (environment.compact == compact_) return;
    compact_ = environment.compact;
    refresh();
}

}  // namespace velmorant
