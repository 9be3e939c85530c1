#pragma once
// The application's one call that makes the Program monitor show the state banner; kept apart
// from the banner's header so the application's start-up includes nothing of the stage.

namespace velmorant {

/// Registers the banner as the Program monitor's (for every monitor made afterwards).
void useProgramStateBanner();

}  // namespace velmorant
