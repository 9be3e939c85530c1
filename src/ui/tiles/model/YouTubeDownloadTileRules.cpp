/*
 * Derives the download tile's texts, corner button and width from one import job. A failure
 * replaces progress in the help and accessibility texts, but `status` doesn't look at it, so a
 * failed job's message has to come from `help` or `accessibilityValue`.
 */
#include "ui/tiles/model/YouTubeDownloadTileRules.h"

#include <algorithm>
#include <cmath>

namespace velmorant {

namespace YouTubeDownloadTileRules {

int percent(double fraction) {
    // The importer's fraction is not trusted to stay within 0…1.
    if (!(fraction > 0)) return 0;
    // Capping before the conversion keeps huge values and infinity out of `lround`. 0.996 already
    // reads 100.
    return int(std::lround(std::min(fraction, 1.0) * 100));
}

std::string status(const YouTubeImportJob& job) {
    if (job.isAdding) return "Adding…";
    // Written as a negation so that NaN also reads "Starting…". A fraction of 0.004 passes and
    // reads "Downloading 0%".
    if (!(job.fraction > 0)) return "Starting…";
    return "Downloading " + std::to_string(percent(job.fraction)) + "%";
}

std::string help(const YouTubeImportJob& job) {
    return job.failure ? *job.failure : "Downloading a YouTube video. It joins the switcher when it's ready.";
}

std::string accessibilityLabel(const YouTubeImportJob& job) {
    return job.failure ? "YouTube video couldn't be added" : "YouTube video downloading";
}

std::string accessibilityValue(const YouTubeImportJob& job) {
    return job.failure ? *job.failure : std::to_string(percent(job.fraction)) + " percent";
}

bool showsCornerButton(const YouTubeImportJob& job) { return job.failure.has_value() || job.canCancel(); }
std::string cornerHelp(const YouTubeImportJob& job) {
    return job.failure ? "Dismiss" : "Cancel Download. Stops it and removes the partial files.";
}
std::string cornerLabel(const YouTubeImportJob& job) { return job.failure ? "Dismiss" : "Cancel download"; }
int width(bool compact) { return compact ? 96 : 124; }

}  // namespace YouTubeDownloadTileRules

}  // namespace velmorant
