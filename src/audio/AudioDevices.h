#pragma once
// The output devices of the system: listing them with their unique ids and names, finding one
// by its id, reading their text properties and watching the list for changes. Every call asks
// the directory afresh; nothing is kept. No error reaches the caller: a device that cannot be
// read is left out, and a look-up that finds nothing gives none.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/AudioOutputDirectory.h"

namespace velmorant {

class AudioDevices {
public:
    struct Output {
        std::string uid;
        std::string name;
        bool operator==(const Output&) const = default;
    };

    explicit AudioDevices(std::shared_ptr<AudioOutputDirectory> directory);

    /// Every device with at least one output channel and a readable id and name, sorted by
    /// name in the directory's name order; equal names keep the system's order.
    std::vector<Output> outputs() const;
    /// The first device in the system's order whose id is exactly `forUID` (devices whose id
    /// cannot be read are passed over; the name does not matter).
    std::optional<AudioDeviceID> deviceID(std::string_view forUID) const;
    std::optional<std::string> string(AudioDeviceID device, AudioDeviceProperty property) const;
    std::vector<AudioDeviceID> allDevices() const;
    /// The system's default output device.
    std::optional<AudioDeviceID> defaultOutput() const;
    /// While the returned connection is kept, `handler` runs on the main thread after every
    /// change of the device list; once it ends, never again.
    Connection observeChanges(std::function<void()> handler) const;

private:
    std::shared_ptr<AudioOutputDirectory> directory_;
};

}  // namespace velmorant

template <>
struct std::hash<velmorant::AudioDevices::Output> {
    size_t operator()(const velmorant::AudioDevices::Output& output) const noexcept;
};
