/*
 * Derives the drive rows from plain inputs, adding the caution's texts only when both of its
 * conditions hold.
 */
#include "ui/settingsviews/model/DelayDriveRowsRules.h"

#include "ui/delay/model/DelayDiskEstimateNoteRules.h"

namespace velmorant {

DelayDriveRowsRules::ViewState DelayDriveRowsRules::derive(const Inputs& in) {
    ViewState view;
    view.summary = QString::fromStdString(in.summary);
    view.showsCaution = in.delayOn && in.advice.has_value();
    // Otherwise both texts stay empty, and advice present while the delay is off does not make two
    // views differ.
    if (view.showsCaution) {
        view.advice = QString::fromStdString(*in.advice);
        view.buttonHelp = QString::fromStdString(DelayDiskEstimateNoteRules::buttonHelp(in.captureActive));
    }
    return view;
}

}  // namespace velmorant
