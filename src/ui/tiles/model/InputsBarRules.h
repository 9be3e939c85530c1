#pragma once
// What the inputs bar gives each tile, read from the model: the picture store, the signal flag
// and the tile's values. Input 1 shows the engine's own picture while the recording capture or
// the monitor runs and no switcher does.
#include <memory>

#include "ui/tiles/model/InputTileValues.h"

namespace velmorant {

class AppState;
class VideoFrameStore;
struct SwitcherInputState;

struct InputsBarRules {
    /// The picture store a tile shows, and its signal flag.
    static std::shared_ptr<VideoFrameStore> store(AppState& state, const SwitcherInputState& input);
    static bool hasSignal(const AppState& state, const SwitcherInputState& input);
    /// What a tile of `input` shows in a bar of height `barHeight`.
    static InputTileValues values(AppState& state, const SwitcherInputState& input, double barHeight);
};

}  // namespace velmorant
