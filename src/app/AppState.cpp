#include "app/AppState.h"

#include <cmath>

#include <fmt/format.h>

namespace velmorant {

AppState::AppState(std::unique_ptr<AppSettings> settings)
    // The media component reads the settings object itself, which moves into `settings_` intact.
    : mediaModel(*settings, [this] { refreshSwitcherFromSettings(); }), settings_(std::move(settings)) {}

void AppState::setBufferDuration(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) {
        log().warning(LogCategory::recording, [&] {
            return fmt::format("Buffer length not changed: {} s is not a positive number of seconds", seconds);
        });
        return;
    }
    settings_->bufferDurationSeconds.set(seconds);
    engine.mutate([&](EngineStatus& status) { status.bufferConfiguredSeconds = seconds; });
    if (const auto& engines = services.get())
        if (RecordingEngine* recorder = engines->recorder())
            recorder->update(engines->recordingConfiguration(*settings_));
}

void AppState::requestOpenProject(const std::filesystem::path& path) {
    log().notice(LogCategory::app, [&] { return "Open show project requested: " + path.string(); });
}

}  // namespace velmorant
