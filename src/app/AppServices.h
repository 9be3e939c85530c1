#pragma once
// How the application model reaches the engines. The engine coordinator implements it; every
// call is made on the main thread and returns at once. Only the operations the model uses so
// far are declared here; the coordinator's full surface joins as the model's actions do.
#include "recording/RecordingEngine.h"

namespace velmorant {

class AppSettings;

class AppServices {
public:
    virtual ~AppServices() = default;

    /// Mutes or unmutes Program's sound at the Program clock (every Program output), and logs
    /// "Program audio muted" or "Program audio on".
    virtual void setProgramMuted(bool muted) = 0;
    /// The recording engine; none only where no engines were built.
    virtual RecordingEngine* recorder() = 0;
    /// The recording engine's configuration derived from the settings (root folder, codec,
    /// buffer and segment seconds, whole-recording keeping, RAM ring, minimum free space).
    virtual RecordingConfiguration recordingConfiguration(const AppSettings& settings) const = 0;
};

}  // namespace velmorant
