/*
 * Maps each confidence source to its stored text, its titles and the channel to draw. Reading a
 * text back compares it with rawValue for each source, so the two directions can't drift apart.
 */
#include "ui/outputs/model/ConfidenceSource.h"

namespace velmorant {

std::string_view rawValue(ConfidenceSource source) {
    switch (source) {
        case ConfidenceSource::preview: return "preview";
        case ConfidenceSource::live: return "live";
        case ConfidenceSource::program: return "program";
    }
    // Reached only by a value outside the enumerators, as every named case returns above.
    return "preview";
}

// The match is exact and case-sensitive: "live" gives the Live source, while "Live" or an empty
// text gives none.
std::optional<ConfidenceSource> confidenceSourceFromRaw(std::string_view raw) {
    for (auto source : allConfidenceSources)
        if (rawValue(source) == raw) return source;
    return std::nullopt;
}

std::string_view title(ConfidenceSource source) {
    switch (source) {
        case ConfidenceSource::preview: return "Preview";
        case ConfidenceSource::live: return "Live";
        case ConfidenceSource::program: return "Program";
    }
    return "Preview";
}

std::string_view cornerLabel(ConfidenceSource source) {
    switch (source) {
        case ConfidenceSource::preview: return "PREVIEW · not on air";
        case ConfidenceSource::live: return "LIVE · REC";
        case ConfidenceSource::program: return "PROGRAM";
    }
    return "PROGRAM";
}

MonitorChannel channel(ConfidenceSource source, const PreviewMonitorInputs& preview) {
    switch (source) {
        case ConfidenceSource::preview:
            // The order decides when both flags are set: a cued media item wins over the
            // switcher's Preview. With neither set, Preview shows the same channel as Live.
            if (preview.mediaCue) return MonitorChannel::mediaPreview;
            if (preview.switcherPreviewOnMonitor) return MonitorChannel::switcherPreview;
            return MonitorChannel::live;
        case ConfidenceSource::live: return MonitorChannel::live;
        case ConfidenceSource::program: return MonitorChannel::onAir;
    }
    return MonitorChannel::live;
}

}  // namespace velmorant
