#include "ui/deck/model/CommandStripLayout.h"

#include "app/DeckSectionState.h"
#include "app/ProgramState.h"
#include "settings/AppSettings.h"

namespace velmorant {

StripContent StripContent::of(bool recorded, const ProgramState& program, const DeckSectionState& sections,
                              const AppSettings& settings) {
    const bool delay = settings.programDelayEnabled();
    return {!recorded, delay, delay && sections.sidebar() != SidebarItem::replay,
            program.program().source == ProgramSource::media};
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
