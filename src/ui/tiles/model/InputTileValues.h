#pragma once
// What an input tile shows: the facts its texts and border depend on, the picture store behind
// it and the looks of its badges and corners. Plain values: the inputs bar fills them in from the
// model, the tile draws them.
#include <memory>
#include <optional>

#include "capture/VideoFrameStore.h"
#include "ui/tiles/model/InputTileRules.h"

namespace velmorant {

/// What a tile shows.
struct InputTileValues {
    InputTileFacts facts;
    std::shared_ptr<VideoFrameStore> store;
    bool angleRecording = false;
    bool metering = false;
    /// The setting that shows the tiles' level meters.
    bool showInputMeters = true;
    bool mixApplies = false;
    bool soloed = false;
    /// Whether the input is recorded on its own for replay; none for media and replay inputs.
    std::optional<bool> recordsForReplay;
    /// A flat grey instead of the live picture (interface snapshot runs).
    bool flatPicture = false;
    double maxWidth = 128;
    double corner = 6;
};

}  // namespace velmorant
