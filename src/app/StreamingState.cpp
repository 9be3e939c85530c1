/*
 * Turns each snapshot of the streams service into the properties the interface observes, and
 * answers a few questions from them. The main stream goes through two gates: one for its full
 * health, one for the status with the coarse health. The extra destinations are rebuilt as a whole
 * list and compared with the last one. Properties are set only on a difference, so a repeated
 * identical snapshot writes nothing.
 */
#include "app/StreamingState.h"

#include <algorithm>
#include <utility>

#include "app/SRTInputActions.h"
#include "settings/AppSettings.h"
#include "streamservice/StreamsSnapshot.h"

namespace velmorant {

bool StreamingState::anyStreamActive() const {
    if (stream().state.isActive()) return true;
    const auto& extras = extraStreams();
    return std::any_of(extras.begin(), extras.end(), [](const ExtraStreamStatus& extra) { return extra.state.isActive(); });
}

std::optional<StreamPreset> StreamingState::selectedPreset(const AppSettings& settings) const {
    // The pointer refers to an element of the preset list, so the preset is copied out before
    // returning and stays valid when the list is replaced.
    const StreamPreset* preset = StreamPreset::selected(streamPresets.get(), settings.selectedStreamPresetID());
    if (!preset) return std::nullopt;
    return *preset;
}

std::optional<int64_t> StreamingState::nextFreeSRTPort(const AppSettings& settings) const {
    // The qualification is needed: inside the class the plain name finds this member, which hides
    // the free function.
    return velmorant::nextFreeSRTPort(settings.srtInputs(), streamPresets());
}

double StreamingState::take(const StreamsSnapshot& streams, double now) {
    // Starting from the current status keeps what the snapshot does not overwrite, such as the
    // last error after the stream has gone offline.
    StreamStatus status = stream();
    double elapsed = 0;
    status.durationSeconds = 0;
    if (streams.holdsMain) {
        status.state = streams.main;
        status.health = streams.mainHealth;
        if (streams.liveSinceSeconds && status.state.kind == StreamState::Kind::live) {
            // A start slightly later than `now` counts as zero: live since 10.2 read at 10.0 gives
            // 0, not -0.2.
            elapsed = std::max(0.0, now - *streams.liveSinceSeconds);
            status.durationSeconds = elapsed;
        }
        if (status.state.kind == StreamState::Kind::failed) status.lastError = status.state.failure;
    } else {
        status.state = StreamState::offline();
        status.health = StreamHealth{};
    }
    status.sourcePolicy = StreamSourcePolicy::program;
    status.isMock = false;

    StreamHealth full = status.health;
    // From here `status` carries the coarse health and `full` the complete one.
    status.health = status.slowProjection().health;
    // This must run before the stream is set below, because it detects a coarse change by
    // comparing with the health still stored there.
    if (streamHealth() != full) {
        // A change of the coarse part shows at once, the measured figures at most twice a second.
        if (!(stream().health == status.health && !healthThrottle_.isDue(now))) {
            healthThrottle_.stamp(now);
            streamHealth.set(std::move(full));
        }
    }
    // A status that differs only in what the slow projection leaves out is not written; the caller
    // gets the current duration from the return value instead.
    if (stream() != status && !(stream().slowProjection() == status.slowProjection())) {
        streamThrottle_.stamp(now);
        stream.set(std::move(status));
    }
    return elapsed;
}

void StreamingState::takeExtras(const StreamsSnapshot& streams, const std::optional<StreamPreset>& main,
                                const std::vector<Uuid>& included,
                                const std::function<bool(const StreamPreset&)>& isConfigured) {
    const std::vector<StreamPreset>& presets = streamPresets();
    std::vector<ExtraStreamStatus> rows;
    rows.reserve(presets.size());
    for (const StreamPreset& preset : presets) {
        const auto held = streams.extras.find(preset.id);
        const bool running = held != streams.extras.end();
        // A main preset that also runs as an extra keeps its row, so that running stream stays
        // visible.
        if (main && preset.id == main->id && !running) continue;
        ExtraStreamStatus row;
        row.id = preset.id;
        row.name = preset.name;
        row.destination = preset.destination;
        if (running) {
            row.state = held->second.state;
            row.health = held->second.health;
        }
        row.isIncluded = std::find(included.begin(), included.end(), preset.id) != included.end();
        row.isConfigured = isConfigured(preset);
        rows.push_back(std::move(row));
    }
    if (extraStreams() != rows) extraStreams.set(std::move(rows));
}

}  // namespace velmorant
