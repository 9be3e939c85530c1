#pragma once
// What a confidence monitor shows: the Preview monitor, the Live input or Program as on air.
#include <optional>
#include <string_view>

#include "ui/stage/model/MonitorChannel.h"

namespace velmorant {

enum class ConfidenceSource { preview, live, program };

inline constexpr ConfidenceSource allConfidenceSources[] = {ConfidenceSource::preview, ConfidenceSource::live,
                                                            ConfidenceSource::program};

/// What the Preview monitor shows, as the model says.
struct PreviewMonitorInputs {
    /// A media item is cued in Preview.
    bool mediaCue = false;
    /// The Preview monitor shows the switcher's Preview.
    bool switcherPreviewOnMonitor = false;
    bool operator==(const PreviewMonitorInputs&) const = default;
};

/// "preview", "live", "program".
std::string_view rawValue(ConfidenceSource source);
std::optional<ConfidenceSource> confidenceSourceFromRaw(std::string_view raw);
/// "Preview", "Live", "Program".
std::string_view title(ConfidenceSource source);
/// The corner label: "PREVIEW · not on air", "LIVE · REC", "PROGRAM".
std::string_view cornerLabel(ConfidenceSource source);
/// The channel shown: Preview follows the Preview monitor (the media preview when media is
/// cued, else the switcher's Preview when the monitor shows it, else the live input); Live
/// shows live; Program shows the on-air store.
MonitorChannel channel(ConfidenceSource source, const PreviewMonitorInputs& preview);

}  // namespace velmorant
