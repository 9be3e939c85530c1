/*
 * Formats the live figures through `UIFormat` and puts the result into translatable patterns, so
 * words can be translated while the figures keep one format.
 */
#include "ui/status/model/LampValueText.h"

#include <cmath>

#include <QCoreApplication>

#include "format/UIFormat.h"

namespace velmorant {

namespace {
QString tr(const char* text) { return QCoreApplication::translate("LampValue", text); }
QString q(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

namespace LampValueText {

QString recording(double recordedSeconds) { return q(UIFormat::streamClock(recordedSeconds)); }

QString building(const std::optional<DelayBuild>& build) {
    if (!build) return tr("Building");
    // Rounds down, so 59.9 seconds built go to the formatter as 59 and the build doesn't look
    // complete early. The target is passed on unrounded.
    const double built = std::isfinite(build->built) ? std::floor(build->built) : build->built;
    return tr("Building %1/%2").arg(q(UIFormat::delay(built)), q(UIFormat::delay(build->target)));
}

QString delay(double viewerDelaySeconds) { return tr("Delayed %1").arg(q(UIFormat::delay(viewerDelaySeconds))); }

QString stream(double streamElapsedSeconds) {
    return tr("Live %1").arg(q(UIFormat::streamClock(streamElapsedSeconds)));
}

QString dropped(int64_t droppedFrames) { return tr("%1").arg(QString::number(qint64(droppedFrames))); }

}  // namespace LampValueText

}  // namespace velmorant
