/*
 * Derives the whole state of the import summary from three optional inputs in one pass, without
 * keeping anything between calls. The YouTube part is worked out independently of the other two,
 * while the report depends on the progress decided before it.
 */
#include "ui/mediaviews/model/MediaImportSummaryRules.h"

#include <algorithm>

namespace velmorant {

MediaImportSummaryRules::ViewState MediaImportSummaryRules::derive(const Inputs& in) {
    ViewState view;
    view.showsProgress = in.progress && in.progress->total >= 2;
    if (view.showsProgress) {
        // The casts keep the division fractional: 3 of 4 files gives 0.75, where integers would
        // give 0.
        view.progress = in.progress->total > 0 ? double(in.progress->done) / double(in.progress->total) : 0;
        view.progressText = in.progress->text();
    }
    // A job that already has its finished asset shows nothing here.
    if (in.youTube && !in.youTube->finishedAssetID) {
        const YouTubeImportJob& job = *in.youTube;
        view.showsYouTube = true;
        view.youTubeFailed = job.failure.has_value();
        view.youTubeBar = job.isRunning();
        view.youTubeFraction = job.isRunning() ? std::clamp(job.fraction, 0.0, 1.0) : 0;
        view.youTubeText = job.failure ? *job.failure : "YouTube: " + (job.phase.empty() ? "Starting\u2026" : job.phase);
        view.youTubeTrailing = job.canCancel()    ? YouTubeTrailing::cancel
                               : !job.isRunning() ? YouTubeTrailing::dismiss
                                                  : YouTubeTrailing::none;
    }
    // The report waits while progress shows; an import of one file shows no progress and so
    // doesn't hold it back.
    view.showsReport = in.report.has_value() && !view.showsProgress;
    if (view.showsReport) {
        view.reportText = in.report->summary;
        // Order matters: when every file was skipped, the mark is nothingAdded, not someSkipped.
        view.reportMark = in.report->added.empty()     ? ReportMark::nothingAdded
                          : !in.report->skipped.empty() ? ReportMark::someSkipped
                                                        : ReportMark::allAdded;
    }
    return view;
}

const char* MediaImportSummaryRules::symbol(ReportMark mark) {
    switch (mark) {
        case ReportMark::nothingAdded: return "exclamationmark.triangle.fill";
        case ReportMark::someSkipped: return "exclamationmark.circle.fill";
        case ReportMark::allAdded: return "checkmark.circle.fill";
    }
    return "checkmark.circle.fill";
}

}  // namespace velmorant
