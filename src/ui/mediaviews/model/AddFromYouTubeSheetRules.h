#pragma once
// What the Add from YouTube sheet shows of the model's import job and of the link typed: its
// title and explanation, the failure or progress block, the button row and whether Add is open.
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "app/YouTubeImportJob.h"
#include "base/Uuid.h"
#include "media/MediaFolder.h"

namespace velmorant {

struct AddFromYouTubeSheetRules {
    /// The button row: a running job; a finished one; otherwise (no job, or a failed one).
    enum class Form { ready, running, finished };

    struct Inputs {
        std::optional<YouTubeImportJob> job;
        bool asInput = false;
        std::optional<std::string> folderName;
        /// The link field's text as typed.
        std::string url;
    };
    struct ViewState {
        QString title, explanation;
        bool fieldEnabled = true;
        bool showsFailure = false, showsProgress = false;
        QString failure;
        bool liveStream = false;
        /// 0 … 1000 of the bar, and what accessibility speaks.
        int progressValue = 0;
        QString progressSpoken;
        QString progressLine;
        bool finished = false;
        Form form = Form::ready;
        bool showsCancelDownload = false;
        QString addTitle, addHelp;
        bool addEnabled = false;
        bool operator==(const ViewState&) const = default;
    };
    static ViewState derive(const Inputs& in);
    /// The name of the folder `folderID` names in `folders`; none for no id or a stale one.
    static std::optional<std::string> folderName(const std::vector<MediaFolder>& folders,
                                                 const std::optional<Uuid>& folderID);
    /// The outcome line of a finished job.
    static std::string outcomeText(const YouTubeImportJob& job);
    /// `url` trimmed of white space and line breaks at both ends.
    static std::string trimmed(const std::string& url);
};

}  // namespace velmorant
