// The Program menu's items over the whole model, for the callers that hold it: every part is one
// of the model's, and a source goes through the model's operator switch of Program.
#include <functional>
#include <string>
#include <utility>

#include "app/AppState.h"
#include "app/AppStateKeyboard.h"
#include "ui/stage/ProgramMenu.h"

namespace velmorant {

void ProgramMenuItems::addTo(QMenu& menu, AppState& state,
                             std::function<void(const std::string& message)> confirmStartNow) {
    addTo(menu, state, state, state, state, state.settings(),
          [&state](ProgramSource source) { setProgramSourceManually(state, source); }, std::move(confirmStartNow));
}

}  // namespace velmorant
