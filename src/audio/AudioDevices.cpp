/*
 * Answers questions about audio devices by passing each call to the shared directory and
 * filtering, sorting or searching what comes back. outputs() gives uid and name without the
 * AudioDeviceID, so a caller that holds a uid gets to the device through deviceID(). Two calls in
 * a row can disagree when a device comes or goes between them.
 */
#include "audio/AudioDevices.h"

#include <algorithm>

#include "base/Hash.h"

namespace velmorant {

// `directory` must not be null: every method goes straight through it.
AudioDevices::AudioDevices(std::shared_ptr<AudioOutputDirectory> directory) : directory_(std::move(directory)) {}

std::vector<AudioDevices::Output> AudioDevices::outputs() const {
    std::vector<Output> list;
    for (AudioDeviceID device : directory_->deviceList()) {
        // Drops devices that cannot play before their texts are asked for.
        if (directory_->outputChannelCount(device) <= 0) continue;
        auto uid = directory_->string(device, AudioDeviceProperty::uid);
        auto name = directory_->string(device, AudioDeviceProperty::name);
        if (!uid || !name) continue;
        list.push_back({std::move(*uid), std::move(*name)});
    }
    std::stable_sort(list.begin(), list.end(), [&](const Output& a, const Output& b) {
        // Has to be false for equal names, as std::stable_sort needs a strict order; hence < 0 and
        // not <= 0.
        return directory_->compareNames(a.name, b.name) < 0;
    });
    return list;
}

std::optional<AudioDeviceID> AudioDevices::deviceID(std::string_view forUID) const {
    // Goes through the whole device list, so a device without output channels is found too.
    for (AudioDeviceID device : directory_->deviceList()) {
        auto uid = directory_->string(device, AudioDeviceProperty::uid);
        if (uid && *uid == forUID) return device;
    }
    return std::nullopt;
}

std::optional<std::string> AudioDevices::string(AudioDeviceID device, AudioDeviceProperty property) const {
    return directory_->string(device, property);
}

std::vector<AudioDeviceID> AudioDevices::allDevices() const { return directory_->deviceList(); }

std::optional<AudioDeviceID> AudioDevices::defaultOutput() const { return directory_->defaultOutput(); }

Connection AudioDevices::observeChanges(std::function<void()> handler) const {
    return directory_->observeChanges(std::move(handler));
}

}  // namespace velmorant

size_t std::hash<velmorant::AudioDevices::Output>::operator()(const velmorant::AudioDevices::Output& o) const noexcept {
    size_t seed = std::hash<std::string>{}(o.uid);
    velmorant::hashCombine(seed, std::hash<std::string>{}(o.name));
    return seed;
}
