#pragma once
// The streaming mirrors of the model: the main stream, its presets and full health, and the
// extra destinations. The main stream is read from the streams service's snapshot at the status
// tick; the engine coordinator writes the rest. Main thread only.
#include <vector>

#include "app/ModelProperty.h"
#include "app/StreamStatus.h"
#include "streaming/StreamHealth.h"
#include "streaming/StreamPreset.h"

namespace velmorant {

struct PublishThrottle;
struct StreamsSnapshot;

struct StreamingState {
    ModelProperty<StreamStatus> stream;
    /// The saved stream presets, as the engine coordinator loaded them.
    ModelProperty<std::vector<StreamPreset>> streamPresets;
    ModelProperty<std::vector<ExtraStreamStatus>> extraStreams;
    /// The main stream's full health; `stream.health` holds only its coarse part.
    ModelProperty<StreamHealth> streamHealth;

    /// Mirrors the main stream as the streams service read it at `now` (monotonic seconds): its
    /// state and failure, and its health, whose coarse part shows at once and whose measured
    /// figures at most as often as `healthThrottle` allows; `streamThrottle` is stamped at each
    /// change of the stream written. Gives the seconds the stream has been live (0 unless live).
    double take(const StreamsSnapshot& streams, double now, PublishThrottle& streamThrottle,
                PublishThrottle& healthThrottle);
};

}  // namespace velmorant
