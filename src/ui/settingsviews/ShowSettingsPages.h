#pragma once
// Puts the Program Delay, Vazaro and Recording pages into the settings window.

namespace velmorant {

void registerShowSettingsPages();

}  // namespace velmorant
