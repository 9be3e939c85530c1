/*
 * Decides how long the recording buffer may be and words the Recording page around it.
 * minimumBuffer turns the delay into a lower limit, and storedBuffer applies that limit to a typed
 * value. derive repeats the two-minute margin for its caution but compares with the covered delay
 * it is given, and codecLabels stands apart from the buffer rules.
 */
#include "ui/settingsviews/model/RecordingSettingsRules.h"

#include <algorithm>
#include <cmath>

#include "app/DelayDiskEstimate.h"
#include "capture/CaptureFormat.h"
#include "capture/RecordingCodec.h"
#include "format/UIFormat.h"

namespace velmorant {

namespace {

// The page's texts spell this out as "2 minutes", so they must change with it.
constexpr double bufferMarginSeconds = 120;
// 24 hours.
constexpr double longestBufferSeconds = 86400;

}  // namespace

double RecordingSettingsRules::minimumBuffer(double programDelaySeconds, std::optional<double> runningDelaySeconds) {
    // Rounds up before adding the margin: a running delay of 45.2 with a setting of 30 gives 46 +
    // 120 = 166. The running delay is std::max's first argument, so it is the one kept when the
    // setting is not a number.
    if (runningDelaySeconds)
        return std::ceil(std::max(*runningDelaySeconds, programDelaySeconds)) + bufferMarginSeconds;
    // Not a number counts as no delay.
    if (!(programDelaySeconds > 0)) return bufferMarginSeconds;
    return std::ceil(programDelaySeconds) + bufferMarginSeconds;
}

double RecordingSettingsRules::storedBuffer(const BufferInputs& in, double seconds) {
    const double minimum = minimumBuffer(in.programDelaySeconds, in.runningDelaySeconds);
    // A running recording's buffer only grows.
    const double lower = in.captureActive ? std::max(in.buffer, minimum) : std::max(minimum, 5.0);
    // std::clamp needs lower <= upper. A running buffer of 90000 is above the usual limit, so the
    // upper limit rises to 90000 with it.
    const double upper = std::max(lower, longestBufferSeconds);
    // Must come before the clamp, which would return not a number unchanged.
    if (std::isnan(seconds)) return lower;
    return std::clamp(seconds, lower, upper);
}

RecordingSettingsRules::ViewState RecordingSettingsRules::derive(const Inputs& in) {
    ViewState view;
    view.bufferHelp = in.captureActive
                          ? QStringLiteral("Custom buffer. While recording it can only be raised; it applies at once.")
                          : QStringLiteral("Custom buffer, in seconds.");
    const QString delay = QString::fromStdString(UIFormat::delay(in.coveredDelay));
    if (in.delayOn) {
        if (in.shortageWarning) view.shortage = QString::fromStdString(*in.shortageWarning);
        // A buffer that just fits is enough: 1800 covers a delay of 1680 without the caution, and
        // 1681 brings it up.
        if (in.coveredDelay + bufferMarginSeconds > in.buffer)
            view.shortBuffer =
                in.captureActive
                    ? QStringLiteral("The buffer is shorter than the program delay plus 2 minutes. Raise the custom "
                                     "buffer, or Resume Program (H), or Remove or Kill footage ahead of Program to "
                                     "catch up.")
                    : QStringLiteral("The buffer is shorter than the program delay plus 2 minutes. Choose a longer "
                                     "buffer so the delay always has footage.");
        view.bufferFooter = QStringLiteral("Velmorant Vazaro keeps this much recording for Vazaro and the ") + delay +
                            QStringLiteral(" delay. Buffers shorter than the delay plus 2 minutes are unavailable.");
    } else {
        view.bufferFooter = QStringLiteral("Velmorant Vazaro keeps this much recording for Vazaro. Older footage makes "
                                           "room for new. Buffers shorter than the ") +
                            delay +
                            QStringLiteral(" program delay plus 2 minutes stay unavailable, so the delay has footage "
                                           "when you turn it on.");
    }
    view.codecEnabled = in.recordInputs;
    return view;
}

std::vector<QString> RecordingSettingsRules::codecLabels(const CaptureFormat& format) {
    std::vector<QString> labels;
    // Labels follow the order of allCases, so a label's position is also its codec's position.
    for (RecordingCodec codec : RecordingCodecs::allCases) {
        const int64_t perHour = estimatedBytesPerSecond(codec, format) * 3600;
        // The size is passed with the data, so nothing depends on a terminating zero.
        labels.push_back(QString::fromUtf8(label(codec).data(), qsizetype(label(codec).size())) +
                         QStringLiteral(" \u2014 ") + QString::fromStdString(DelayDiskEstimate::shortBytes(perHour)) +
                         QStringLiteral(" per hour"));
    }
    return labels;
}

}  // namespace velmorant
