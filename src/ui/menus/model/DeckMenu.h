#pragma once
// The Deck menu: the menu-bar form of the deck (Back and Take, the cued preview media, the two
// modes, the transport, the speed, markers, In and Out). Pure: model values in, MenuSpec out.
#include <string>

#include "program/ProgramSource.h"
#include "replay/ReplaySpeed.h"
#include "ui/menus/model/MenuCommands.h"
#include "ui/menus/model/MenuSpec.h"

namespace velmorant {

struct DeckMenuInputs {
    bool hasRecording = false;
    bool delayOn = false;
    ProgramSource normalSource = ProgramSource::live;
    bool delayBuilding = false;
    ProgramSource programSource = ProgramSource::live;
    bool mediaCued = false;
    bool cueIsImage = false;
    bool previewPlaying = false;
    /// The sidebar shows replay: the deck is in Vazaro mode.
    bool replayMode = false;
    bool parked = false;
    bool playing = false;
    bool hasInPoint = false;
    bool hasOutPoint = false;
    bool switcherCanSwitch = false;
    ReplaySpeed speed = ReplaySpeed::normal;
    int64_t framesPerSecond = 30;
};

namespace DeckMenu {
/// "Cue Delay" when Back cues the building delay, else "Back to Delay", "Back to Input" …
std::string backTitle(const DeckMenuInputs& in);
/// The menu "Deck"; actions call `commands`, which must outlive the returned `MenuSpec`.
MenuSpec derive(const DeckMenuInputs& in, MenuCommands& commands);
/// The speed items, shared by every speed picker: one checkable item per speed, in order.
std::vector<MenuItem> speedItems(ReplaySpeed current, const std::function<void(ReplaySpeed)>& choose,
                                 const std::string& idPrefix);
/// "Goal", "Big Moment", …
std::string categoryName(MarkerCategory category);
}  // namespace DeckMenu

}  // namespace velmorant
