#include "ui/stage/StageStandIns.h"

#include <algorithm>

#include <QPainter>

#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Theme.h"

namespace velmorant {

void ProgramBannerView::setHeldSince(std::optional<Date> since) {
    if (since == heldSince_) return;
    heldSince_ = since;
    datesChanged();
}

void ProgramBannerView::setBypassSince(std::optional<Date> since) {
    if (since == bypassSince_) return;
    bypassSince_ = since;
    datesChanged();
}

namespace {
ProgramBannerMaker& bannerMaker() {
    static ProgramBannerMaker maker;
    return maker;
}
}  // namespace

void setProgramBannerMaker(ProgramBannerMaker maker) { bannerMaker() = std::move(maker); }

ProgramBannerView* makeProgramBanner(AppState& state, bool compact, std::optional<Date> heldSince,
                                     std::optional<Date> bypassSince) {
    if (const auto& maker = bannerMaker()) return maker(state, compact, heldSince, bypassSince);
    auto* standIn = new ProgramBannerView(heldSince, bypassSince);
    standIn->setObjectName("ProgramStateBanner");
    return standIn;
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

void DeckProgramWatcherStandIn::start(AppState&) { watcherStarted = true; }

bool DeckProgramWatcherStandIn::started() { return watcherStarted; }


}  // namespace velmorant
