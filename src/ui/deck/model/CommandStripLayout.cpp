#include "ui/deck/model/CommandStripLayout.h"

#include "app/AppState.h"
#include "settings/AppSettings.h"

namespace velmorant {

StripContent StripContent::of(const AppState& state) {
    const bool delay = state.settings().programDelayEnabled();
    return {!state.hasRecording(), delay, delay && state.sidebar() != SidebarItem::replay,
            state.program().source == ProgramSource::media};
}

namespace CommandStripLayout {

int spacerWidth(StripStep step, bool compact) {
    if (step >= StripStep::markLeaves) return 4;
    return compact ? 8 : 16;
}

StripStep chooseStep(int width, const StripContent& content, bool compact, const NaturalWidth& naturalWidth) {
    // Which list applies depends on the width and the settings only, never on the groups the
    // content holds now, so a change of focus or of Program never flips it.
    const bool railShort = naturalWidth(StripStep::nowPlayingIcon, true) > width;
    const auto steps = StripSteps::candidates(compact, content.nowPlaying, content.idle, railShort);
    for (StripStep step : steps)
        if (naturalWidth(step, false) <= width) return step;
    return steps.back();
}

}  // namespace CommandStripLayout

}  // namespace velmorant
