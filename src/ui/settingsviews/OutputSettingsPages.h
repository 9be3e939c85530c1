#pragma once
// Puts the Outputs and Storage pages into the settings window.

namespace velmorant {

void registerOutputSettingsPages();

}  // namespace velmorant
