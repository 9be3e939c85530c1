/*
 * Maps a strip's tally state to an optional colour, where no value means no tally.
 */
#include "ui/mixer/model/StripTallyColour.h"

#include "ui/kit/model/Theme.h"

namespace velmorant {

std::optional<QColor> tallyColour(StripTally tally, const QColor& primary) {
    switch (tally) {
    case StripTally::liveOnAir: return Theme::onAir();
    case StripTally::live: {
        QColor faded = primary;
        // This replaces the alpha, so an already translucent primary also ends at 0.75.
        faded.setAlphaF(0.75f);
        return faded;
    }
    case StripTally::preview: return Theme::program();
    case StripTally::none: break;
    }
    return std::nullopt;
}

}  // namespace velmorant
