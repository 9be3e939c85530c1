#pragma once
// The Stream menu: Go Live, End Stream, Reconnect and the way to the stream's setup. Pure: model
// values in, MenuSpec out.
#include "ui/menus/model/MenuCommands.h"
#include "ui/menus/model/MenuSpec.h"

namespace velmorant {

struct StreamMenuInputs {
    bool offline = true;
    /// A usable destination with its key is set up.
    bool configured = false;
};

namespace StreamMenu {
MenuSpec derive(const StreamMenuInputs& in, MenuCommands& commands);
}  // namespace StreamMenu

}  // namespace velmorant
