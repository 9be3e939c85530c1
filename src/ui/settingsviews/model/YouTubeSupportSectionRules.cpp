/*
 * Maps the tool's status to one complete view state in three independent steps: the tool's row,
 * the progress or note, and the offered actions. Nothing is kept between calls, so a field no
 * branch sets has its default from the header.
 */
#include "ui/settingsviews/model/YouTubeSupportSectionRules.h"

#include "ui/kit/model/ProgressPercent.h"

namespace velmorant {

YouTubeSupportSectionRules::ViewState YouTubeSupportSectionRules::derive(const YouTubeSupportStatus& status) {
    ViewState view;
    if (status.info) {
        view.statusSymbol = "checkmark.circle.fill";
        view.statusText = QString::fromStdString(status.info->displayName());
        view.statusIsPrimary = true;
    } else if (status.hasChecked) {
        view.statusSymbol = "minus.circle";
        view.statusText = QStringLiteral("Not installed");
    } else {
        view.statusText = QStringLiteral("Checking\u2026");
    }
    view.checkEnabled = !status.isBusy;
    // Waits for a finished check even when the tool is known; before that, an empty jsRuntime
    // would read as not found.
    view.showsRuntimeRow = status.info && status.hasChecked;
    view.runtimeFound = status.jsRuntime.has_value();
    if (status.isBusy) {
        if (status.progress) {
            view.progress = Progress::determinate;
            // Whole percents on a 0 to 1000 scale: 42 percent gives 420.
            view.progressValue = ProgressPercent::whole(*status.progress) * 10;
            view.progressSpoken = ProgressPercent::spoken(*status.progress);
        } else {
            view.progress = Progress::indeterminate;
        }
        view.message = QString::fromStdString(status.message.value_or(""));
    } else if (status.message) {
        view.progress = Progress::note;
        view.message = QString::fromStdString(*status.message);
    }
    if (!status.info) {
        view.actions = Actions::install;
        // Until a check has finished, absence is not established, so installing stays disabled.
        view.installEnabled = !status.isBusy && status.hasChecked;
    } else {
        switch (status.info->source) {
            case YTDLPInfo::Source::appManaged: view.actions = Actions::update; break;
            case YTDLPInfo::Source::systemPackage: view.actions = Actions::systemPackage; break;
            case YTDLPInfo::Source::other: view.actions = Actions::other; break;
        }
        view.updateEnabled = !status.isBusy;
    }
    return view;
}

}  // namespace velmorant
