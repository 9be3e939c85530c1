#pragma once
// What the recording setup's headline of the time left shows: the headline in the tone of the
// time left (red below 10 minutes, amber below 30) with its spoken figure, and under it the
// drive, its free space and the codec's rate; "Checking the drive…" before anything is known,
// and a missing drive named.
#include <optional>
#include <string>

#include <QString>

#include "capture/RecordingCodec.h"
#include "recording/RecordingEstimate.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

struct RecordingEstimateHeadline {
    std::optional<RecordingEstimate> estimate;
    std::string driveName;
    RecordingCodec codec = RecordingCodec::proRes422;
    std::optional<std::string> missingDrive;

    struct ViewState {
        QString title;
        /// What accessibility reads for the title.
        QString spokenTitle;
        /// None: secondary text (checking) or the primary one (plain headline).
        std::optional<Theme::Role> tone;
        /// Empty: no icon.
        std::string symbol;
        bool secondaryTitle = false;
        QString detail;
        bool operator==(const ViewState&) const = default;
    };
    /// The tone of `secondsLeft`: destructive below 600 s, caution below 1800 s, else none.
    static std::optional<Theme::Role> tone(std::optional<double> secondsLeft);
    static ViewState derive(const RecordingEstimateHeadline& in);
    bool operator==(const RecordingEstimateHeadline&) const = default;
};

}  // namespace velmorant
