#pragma once
// The display the full-screen Program window opens on.
#include <optional>
#include <string>
#include <vector>

#include "ui/outputs/model/ScreenDirectory.h"

namespace velmorant {

/// The display for the window: with an identifier, the display that has it (none when
/// none has, whatever `mayUseMainDisplay` says); without, the last display that is not the
/// primary one, else the primary display when `mayUseMainDisplay`. A display of zero size
/// never qualifies.
std::optional<DisplayInfo> chooseOutputDisplay(const std::vector<DisplayInfo>& displays,
                                               const std::optional<std::string>& forDisplayID, bool mayUseMainDisplay);

}  // namespace velmorant
