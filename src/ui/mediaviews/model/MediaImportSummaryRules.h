#pragma once
// What the Media pane's import summary shows: the progress of a running import of two or more
// files, the state of a YouTube download into Media, and the last import's report with its mark.
#include <optional>
#include <string>

#include "app/YouTubeImportJob.h"
#include "media/MediaImport.h"

namespace velmorant {

struct MediaImportSummaryRules {
    struct Inputs {
        std::optional<MediaImportProgress> progress;
        std::optional<MediaImportReport> report;
        std::optional<YouTubeImportJob> youTube;
    };
    enum class YouTubeTrailing { none, cancel, dismiss };
    enum class ReportMark { nothingAdded, someSkipped, allAdded };
    struct ViewState {
        bool showsProgress = false;
        double progress = 0;
        std::string progressText;
        bool showsYouTube = false;
        bool youTubeFailed = false;
        /// The download's bar, while it runs.
        bool youTubeBar = false;
        double youTubeFraction = 0;
        std::string youTubeText;
        YouTubeTrailing youTubeTrailing = YouTubeTrailing::none;
        bool showsReport = false;
        ReportMark reportMark = ReportMark::allAdded;
        std::string reportText;
        bool empty() const { return !showsProgress && !showsYouTube && !showsReport; }
        bool operator==(const ViewState&) const = default;
    };
    static ViewState derive(const Inputs& in);
    /// The symbol name of a report mark.
    static const char* symbol(ReportMark mark);
};

}  // namespace velmorant
