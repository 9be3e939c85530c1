#include "ui/stage/StageStandIns.h"

#include <algorithm>

#include <QPainter>

#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Theme.h"

namespace velmorant {

ProgramStateBanner::ProgramStateBanner(bool compact, std::optional<Date> heldSince, std::optional<Date> bypassSince,
                                       QWidget* parent)
    : QLabel(parent), heldSince_(heldSince), bypassSince_(bypassSince) {
    setObjectName("ProgramStateBanner");
    setFont(compact ? Fonts::caption() : Fonts::callout());
}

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


}  // namespace velmorant
