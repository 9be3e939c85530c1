#pragma once
// The Media menu: the pre-show, post-show and holding media on Program, the Program player's
// transport, adding media, the holding playlist, the Media tab and the Output Window. Pure:
// values in, MenuSpec out.
#include <string>

#include "ui/menus/model/MenuCommands.h"
#include "ui/menus/model/MenuSpec.h"

namespace velmorant {

struct MediaMenuInputs {
    /// A playlist counts as empty when it is absent or has no items.
    bool preShowEmpty = true;
    bool postShowEmpty = true;
    bool delayBuilding = false;
    bool hasHoldingMedia = false;
    bool holdingOnAir = false;
    /// Program shows media, and whether its player plays.
    bool mediaOnProgram = false;
    bool mediaPlaying = false;
    bool outputWindowShowing = false;
};

namespace MediaMenu {
/// "Play on Program" unless media is on Program, then "Play Media" or "Pause Media".
std::string playTitle(bool mediaOnProgram, bool playing);
/// The play button's help, which follows the title: pausing says what viewers then see.
std::string playHelp(bool mediaOnProgram, bool playing);
MenuSpec derive(const MediaMenuInputs& in, MenuCommands& commands);
}  // namespace MediaMenu

}  // namespace velmorant
