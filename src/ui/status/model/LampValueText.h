#pragma once
// The texts of the status bar's moving lamp values (recorded time, delay build, delay figure,
// stream time, dropped frames), from their figures.
#include <cstdint>
#include <optional>

#include <QString>

#include "delay/DelayFigures.h"

namespace velmorant {

/// The texts of the live values, from their figures.
namespace LampValueText {
/// "h:mm:ss" of the whole seconds recorded.
QString recording(double recordedSeconds);
/// "Building" without a build, else "Building <built, whole seconds>/<target>".
QString building(const std::optional<DelayBuild>& build);
/// "Delayed <delay figure>".
QString delay(double viewerDelaySeconds);
/// "Live h:mm:ss".
QString stream(double streamElapsedSeconds);
/// The count as a plain decimal integer.
QString dropped(int64_t droppedFrames);
}  // namespace LampValueText

}  // namespace velmorant
