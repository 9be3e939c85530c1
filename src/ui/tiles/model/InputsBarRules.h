#pragma once
// What the inputs bar gives each tile, read from the model's parts: the picture store, the signal
// flag and the tile's values. Input 1 shows the engine's own picture while the recording capture
// or the monitor runs and no switcher does.
#include <memory>

#include "ui/tiles/model/InputTileValues.h"

namespace velmorant {

class AppSettings;
class MediaModel;
class ProgramStatusQueries;
class ReplayActionsModel;
class SwitcherQueries;
class VideoFrameStore;
struct RecordingState;
struct SwitcherInputState;
struct SwitchingState;

struct InputsBarRules {
    /// The picture store a tile shows, and its signal flag; `live` is the engine's own picture
    /// of input 1.
    static std::shared_ptr<VideoFrameStore> store(const SwitcherQueries& queries, const RecordingState& recording,
                                                  VideoFrameStore& live, const SwitcherInputState& input);
    static bool hasSignal(const SwitcherQueries& queries, const RecordingState& recording,
                          const SwitcherInputState& input);
    /// What a tile of `input` shows in a bar of height `barHeight`, with `store` its picture store
    /// (`store` above) and `liveOnAir` whether the switcher's Live input is on air now.
    static InputTileValues values(const SwitcherQueries& queries, const SwitchingState& switching,
                                  const RecordingState& recording, const AppSettings& settings,
                                  const ReplayActionsModel& replay, const MediaModel& media, bool liveOnAir,
                                  std::shared_ptr<VideoFrameStore> store, const SwitcherInputState& input,
                                  double barHeight);
    /// What the bar reads each tile's values from: the model's parts and the engine's own picture
    /// of input 1.
    struct TileReads {
        const SwitcherQueries& queries;
        const SwitchingState& switching;
        const RecordingState& recording;
        const AppSettings& settings;
        const ReplayActionsModel& replay;
        const MediaModel& media;
        const ProgramStatusQueries& status;
        VideoFrameStore& live;

        template <class Model>
        static TileReads of(Model& model) {
            return {model, model, model, model.settings(), model.replayModel, model.mediaModel, model,
                    model.liveFrameStore};
        }
    };
    /// What the bar gives the tile of `input` in a bar of height `barHeight`: `values` above over
    /// the input's picture store and whether the switcher's Live input is on air now.
    static InputTileValues values(const TileReads& reads, const SwitcherInputState& input, double barHeight);
};

}  // namespace velmorant
