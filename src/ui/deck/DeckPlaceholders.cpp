#include "ui/deck/DeckPlaceholders.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Theme.h"
#include "ui/stage/StageStandIns.h"

namespace velmorant {

DeckPlaceholder::DeckPlaceholder(const char* name, int preferredHeight, QWidget* parent)
    : QWidget(parent), preferredHeight_(preferredHeight) {
    setObjectName(name);
}

QSize DeckPlaceholder::sizeHint() const { return {200, preferredHeight_ > 0 ? preferredHeight_ : 120}; }

void DeckPlaceholder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintStandInPanel(*this, painter);
    painter.setPen(Theme::secondary(colorSchemeOf(this)));
    painter.setFont(Fonts::text(11));
    painter.drawText(rect(), Qt::AlignCenter, objectName());
}

// ---- BracketBand

BracketBand::BracketBand(AppState& state, QWidget* parent) : DeckPlaceholder("BracketBand", 36, parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The Settings window is opened from the window's menu until the band has a way to it.
    delayControls_ = new DelayControlsRow(state, {}, this);
    layout->addWidget(delayControls_);
}

void BracketBand::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintStandInPanel(*this, painter);
}

// ---- SafetyRail

SafetyRail::SafetyRail(AppState&, QWidget* parent) : DeckPlaceholder("SafetyRail", 28, parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SafetyRail::setShortCaption(bool shortCaption) {
    if (shortCaption == shortCaption_) return;
    shortCaption_ = shortCaption;
    updateGeometry();
}

QSize SafetyRail::sizeHint() const { return {shortCaption_ ? shortWidth : longWidth, preferredHeight_}; }

}  // namespace velmorant
