/*
 * Turns what is known about the recording drive into the words, tone and icon of the time-left
 * headline. With no estimate it returns early, either with a checking text or with the missing
 * drive's name. With one, the seconds left choose the tone, and the tone then chooses the icon.
 */
#include "ui/recordingsetup/model/RecordingEstimateHeadline.h"

#include "app/RecordingSetupQueries.h"
#include "format/RecordingEstimateText.h"

namespace velmorant {

std::optional<Theme::Role> RecordingEstimateHeadline::tone(std::optional<double> secondsLeft) {
    if (!secondsLeft) return std::nullopt;
    // Not a number is as good as no room at all.
    if (!(*secondsLeft >= 600)) return Theme::Role::destructive;
    // Both bounds are exclusive: 599 is destructive, exactly 600 is already caution, and exactly
    // 1800 gets no tone.
    if (*secondsLeft < 1800) return Theme::Role::caution;
    return std::nullopt;
}

RecordingEstimateHeadline::ViewState RecordingEstimateHeadline::derive(const RecordingEstimateHeadline& in) {
    ViewState view;
    if (!in.estimate) {
        // The missing drive counts only while there is no estimate; once one exists,
        // `missingDrive` is not looked at.
        if (!in.missingDrive) {
            view.title = view.spokenTitle = QStringLiteral("Checking the drive\u2026");
            view.secondaryTitle = true;
            return view;
        }
        view.title = view.spokenTitle = QStringLiteral("Drive missing");
        view.tone = Theme::Role::destructive;
        view.symbol = "externaldrive.badge.xmark";
        view.detail = QString::fromStdString("Reconnect " + *in.missingDrive + " or choose another drive.");
        return view;
    }
    const RecordingEstimate& e = *in.estimate;
    const std::optional<double> left = e.secondsLeft();
    view.title = QString::fromStdString(RecordingEstimateText::headline(left, e.shortfallBytes()));
    view.spokenTitle = QString::fromStdString(RecordingEstimateText::spokenHeadline(left, e.shortfallBytes()));
    view.tone = tone(left);
    // Runs after the tone is set, because the icon follows it; without a tone the symbol stays
    // empty.
    if (view.tone)
        view.symbol = *view.tone == Theme::Role::destructive ? "exclamationmark.octagon.fill"
                                                              : "exclamationmark.triangle.fill";
    view.detail = QString::fromStdString(RecordingEstimateText::detail(estimateDetailParts(e, in.driveName, in.codec)));
    return view;
}

}  // namespace velmorant
