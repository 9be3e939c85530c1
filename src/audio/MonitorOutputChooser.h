#pragma once
// The headphone (monitor) output choice as the application model keeps it: the stored unique
// id of the chosen output device (none: the system's default output), and the operation that
// stores a new choice and has the engine move the headphone players to it.
#include <optional>
#include <string>

namespace velmorant {

class MonitorOutputChooser {
public:
    virtual ~MonitorOutputChooser() = default;
    virtual std::optional<std::string> monitorOutputDeviceUID() const = 0;
    /// Stores `uid` when it differs from the stored one and applies it; main thread.
    virtual void setMonitorOutputDevice(const std::optional<std::string>& uid) = 0;
};

}  // namespace velmorant
