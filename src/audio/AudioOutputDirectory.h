#pragma once
// The system's sound devices as the audio code sees them, behind an interface so that the
// engines stay free of the platform's audio layer: the Qt Multimedia directory in audio/qt in
// the application, a fake list in tests. Devices are named by opaque handles that are stable
// while the directory lives; settings store a device by its unique id text instead.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Connection.h"

namespace velmorant {

using AudioDeviceID = uint32_t;

/// The text properties of a device.
enum class AudioDeviceProperty {
    /// The display name.
    name,
    /// The unique id that settings store.
    uid,
};

class AudioOutputDirectory {
public:
    virtual ~AudioOutputDirectory() = default;

    /// Every device in the system's order; empty when the list cannot be read.
    virtual std::vector<AudioDeviceID> deviceList() const = 0;
    /// Channels the device can play; 0 for an input-only device or when it cannot be read.
    virtual int outputChannelCount(AudioDeviceID device) const = 0;
    /// The property's text; none when it cannot be read or is empty.
    virtual std::optional<std::string> string(AudioDeviceID device, AudioDeviceProperty property) const = 0;
    /// The system's default output device, when there is one.
    virtual std::optional<AudioDeviceID> defaultOutput() const = 0;
    /// The order people expect of names in a list: numbers inside names by value, case and
    /// accents as the user's locale orders them. Negative, zero or positive.
    virtual int compareNames(std::string_view a, std::string_view b) const = 0;
    /// Calls `handler` on the main thread after every change of the device list, until the
    /// returned connection ends.
    virtual Connection observeChanges(std::function<void()> handler) = 0;
};

}  // namespace velmorant
