/*
 * Turns the import job, the typed link and the destination into the texts and flags the sheet
 * shows, keeping no state of its own. derive builds a fresh ViewState on each call, taking the
 * finished line from outcomeText and testing the link through trimmed. It does not call
 * folderName: the name must already be resolved in the Inputs.
 */
#include "ui/mediaviews/model/AddFromYouTubeSheetRules.h"

#include "ui/kit/model/ProgressPercent.h"

namespace velmorant {

std::string AddFromYouTubeSheetRules::trimmed(const std::string& url) {
    return QString::fromStdString(url).trimmed().toStdString();
}

std::optional<std::string> AddFromYouTubeSheetRules::folderName(const std::vector<MediaFolder>& folders,
                                                                const std::optional<Uuid>& folderID) {
    if (!folderID) return std::nullopt;
    for (const MediaFolder& folder : folders)
        if (folder.id == *folderID) return folder.name;
    return std::nullopt;
}

std::string AddFromYouTubeSheetRules::outcomeText(const YouTubeImportJob& job) {
    // The input number is tested first, so a job that also has cuedInPreview set still gets the
    // input text.
    if (job.inputNumber)
        return "Added as input " + std::to_string(*job.inputNumber) +
               ". Click its tile for Preview, then Cut: it plays from the start.";
    if (job.cuedInPreview) return "Added to Media, selected and in Preview. Take (T) puts it on Program.";
    return "Added to Media and selected. Preview keeps what you set up; cue it from Media.";
}

AddFromYouTubeSheetRules::ViewState AddFromYouTubeSheetRules::derive(const Inputs& in) {
    ViewState view;
    view.title = in.asInput ? QStringLiteral("Add YouTube Video as Input") : QStringLiteral("Add from YouTube");
    if (in.asInput) {
        view.explanation = QStringLiteral("Downloads the video into Media, then adds it to the switcher. It plays from "
                                          "the start when you take it live; a YouTube live stream stays on its own input.");
    } else {
        view.explanation = QStringLiteral("Downloads the video into Media");
        if (in.folderName) view.explanation += QStringLiteral(" \u203a ") + QString::fromStdString(*in.folderName);
        view.explanation += QStringLiteral(", ready to cue and take.");
    }
    const std::optional<YouTubeImportJob>& job = in.job;
    // Testing the job before reading it makes no job count as not running, which leaves the link
    // field enabled.
    const bool running = job && job->isRunning();
    view.fieldEnabled = !running;
    if (job) {
        // A failure replaces the progress block: the progress fields keep their defaults however
        // far the job had got.
        if (job->failure) {
            view.showsFailure = true;
            view.failure = QString::fromStdString(*job->failure);
            view.liveStream = job->isLiveStream;
        } else {
            view.showsProgress = true;
            // The bar moves in steps of ten: a whole percent of 42 gives 420.
            view.progressValue = ProgressPercent::whole(job->fraction) * 10;
            view.progressSpoken = ProgressPercent::spoken(job->fraction);
            view.finished = job->finishedAssetID.has_value();
            view.progressLine = view.finished ? QString::fromStdString(outcomeText(*job))
                                : job->phase.empty() ? QStringLiteral("Starting\u2026")
                                                     : QString::fromStdString(job->phase);
        }
    }
    // Running wins over finished; a job that is neither keeps the default ready form.
    if (running) {
        view.form = Form::running;
        view.showsCancelDownload = job->canCancel();
    } else if (job && job->finishedAssetID) {
        view.form = Form::finished;
    }
    view.addTitle = in.asInput ? QStringLiteral("Add Input") : QStringLiteral("Add");
    view.addHelp = in.asInput ? QStringLiteral("Add Input. Downloads the video, then adds it to the switcher.")
                              : QStringLiteral("Add. Downloads the video and adds it to Media.");
    // Depends on the link alone: three spaces trim to nothing and leave it false, while a running
    // job does not clear it.
    view.addEnabled = !trimmed(in.url).empty();
    return view;
}

}  // namespace velmorant
