#pragma once
// What the model hands the deck window's sheets when it asks for one.
#include <optional>

#include "base/Uuid.h"
#include "ingest/srt/SRTInputSetting.h"

namespace velmorant {

/// A request to show the SRT input sheet. A request with another id is another sheet: the window
/// builds the sheet afresh for it.
struct SRTInputSheetRequest {
    Uuid id = Uuid::random();
    /// The stored SRT input the sheet edits; none: a new one.
    std::optional<SRTInputSetting> setting;
    /// The input joins the switcher when saved.
    bool addToSwitcher = false;
    bool operator==(const SRTInputSheetRequest&) const = default;
};

}  // namespace velmorant
