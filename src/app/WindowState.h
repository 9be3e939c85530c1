#pragma once
// The model's windows and sheets: how many main windows are open, which sheets show and what
// they open on. Main thread only.
#include <optional>
#include <string>

#include "app/ModelProperty.h"
#include "app/SheetRequests.h"

namespace velmorant {

struct WindowState {
    ModelProperty<int> mainWindowsOpen{0};
    ModelProperty<bool> isDeviceSheetPresented{false};
    ModelProperty<bool> isStopCaptureConfirmPresented{false};

    // ---- The deck window's other sheets.
    ModelProperty<bool> isYouTubeInputSheetPresented{false};
    /// The address the YouTube input sheet starts from; one showing of the sheet consumes it.
    ModelProperty<std::optional<std::string>> youTubeInputPrefill;
    /// While present, the SRT input sheet shows for this request.
    ModelProperty<std::optional<SRTInputSheetRequest>> srtInputSheet;
    /// The link placed in the input sheet's network field, and whether it opens on it.
    ModelProperty<std::optional<std::string>> deviceSheetNetworkPrefill;
    ModelProperty<bool> deviceSheetPrefersNetwork{false};
};

}  // namespace velmorant
