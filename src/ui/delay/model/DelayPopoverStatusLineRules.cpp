/*
 * Composes the popover's status line in two steps: `inputs` copies plain values out of the models,
 * and `text` turns that copy into a sentence without touching a model. `text` tests for a build
 * first, then for off, then for an unusable rate, and the first match decides the wording.
 */
#include "ui/delay/model/DelayPopoverStatusLineRules.h"

#include <algorithm>
#include <cmath>

#include "app/Clocks.h"
#include "app/ProgramState.h"
#include "app/RecordingState.h"
#include "format/UIFormat.h"
#include "settings/AppSettings.h"

namespace velmorant {

DelayPopoverStatusLineRules::Inputs DelayPopoverStatusLineRules::inputs(const AppSettings& settings,
                                                                       const ProgramState& program,
                                                                       const RecordingState& recording,
                                                                       const Clocks& clocks,
                                                                       const DelayFigures& figures) {
    Inputs in;
    in.programDelaySeconds = settings.programDelaySeconds();
    in.build = figures.delayBuild();
    in.delayOff = program.programDelay().state == ProgramDelayState::off();
    in.delayFrames = clocks.snapshot().delayFrames;
    in.frameRate = recording.engine().frameRate;
    return in;
}

std::string DelayPopoverStatusLineRules::text(const Inputs& in) {
    const std::string set = "Set to " + UIFormat::delay(in.programDelaySeconds);
    // The built seconds are rounded down, so 12.9 goes in as 12 and the line does not run ahead of
    // the build.
    if (in.build) return set + " \u00B7 building " + UIFormat::delay(std::floor(in.build->built));
    if (in.delayOff) return set + " \u00B7 waits for recording";
    // A rate with a field that is not positive is no rate: nothing to divide by.
    if (in.frameRate.duration < 1 || in.frameRate.timescale < 1) return set + " \u00B7 running \u2014";
    // A rate under 1 fps counts as 1, which bounds the result. At 25 fps, 750 frames give 30 s.
    const double fps = std::max(in.frameRate.fps(), 1.0);
    return set + " \u00B7 running " + UIFormat::duration(double(in.delayFrames) / fps);
}

}  // namespace velmorant
