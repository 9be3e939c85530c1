#include "ui/stage/ProgramBannerView.h"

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
    auto* empty = new ProgramBannerView(heldSince, bypassSince);
    empty->setObjectName("ProgramStateBanner");
    return empty;
}

}  // namespace velmorant
