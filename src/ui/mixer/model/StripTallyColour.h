#pragma once
// The colour of the bar over an input strip's title, shared by the full and the collapsed strips.
#include <optional>

#include <QColor>

#include "ui/mixer/model/MixerStripRules.h"

namespace velmorant {

/// The title's tally colour for `tally` (none for `StripTally::none`); `primary` is the colour the
/// strip's text is drawn in, which a Live input off air shows at 75 %.
std::optional<QColor> tallyColour(StripTally tally, const QColor& primary);

}  // namespace velmorant
