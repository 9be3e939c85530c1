#pragma once
// The streaming mirrors of the model: the main stream, its presets and full health, and the extra
// destinations. The main stream and the extra destinations' rows are read from the streams service's
// snapshot; the engine coordinator writes the rest. Main thread only. Queries that also read the settings take them.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/ModelProperty.h"
#include "app/StreamStatus.h"
#include "base/PublishThrottle.h"
#include "streaming/StreamHealth.h"
#include "streaming/StreamPreset.h"

namespace velmorant {

class AppSettings;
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
    /// figures at most as often as the health's throttle allows; the stream's throttle is stamped
    /// at each change of the stream written. Gives the seconds the stream has been live (0 unless
    /// live).
    double take(const StreamsSnapshot& streams, double now);
    /// Rebuilds the extra destinations' rows from the streams service's snapshot: one per saved
    /// preset in order, leaving out the main stream's preset `main` unless it also runs as an
    /// extra, each with its state and health while it runs, whether `included` lists it and
    /// whether it `isConfigured`.
    void takeExtras(const StreamsSnapshot& streams, const std::optional<StreamPreset>& main,
                    const std::vector<Uuid>& included, const std::function<bool(const StreamPreset&)>& isConfigured);

    /// The main stream or an extra one is live, reconnecting, waiting or connecting.
    bool anyStreamActive() const;
    /// The preset whose id is the selected stream preset id in `settings`, else the first; none
    /// without presets.
    std::optional<StreamPreset> selectedPreset(const AppSettings& settings) const;
    /// A listening port of 9000…9999 no SRT input in `settings` or SRT stream preset uses; none
    /// when all are.
    std::optional<int64_t> nextFreeSRTPort(const AppSettings& settings) const;

private:
    PublishThrottle streamThrottle_{0.5};
    PublishThrottle healthThrottle_{0.5};
};

}  // namespace velmorant
