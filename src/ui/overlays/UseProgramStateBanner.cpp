#include "ui/overlays/UseProgramStateBanner.h"

#include "app/AppState.h"
#include "ui/overlays/ProgramStateBanner.h"

namespace velmorant {

// The monitor hands its maker the whole model; the banner takes the parts it reads of it.
void useProgramStateBanner() {
    setProgramBannerMaker([](AppState& state, bool compact, std::optional<Date> heldSince,
                             std::optional<Date> bypassSince) -> ProgramBannerView* {
        return new ProgramStateBanner(state, compact, heldSince, bypassSince);
    });
}

}  // namespace velmorant
