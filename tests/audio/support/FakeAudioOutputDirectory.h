#pragma once
// A device list for tests: devices are plugged in and out by hand, any property can be made
// unreadable, and changes are announced when the test says so.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "audio/AudioOutputDirectory.h"

namespace velmorant::test {

class FakeAudioOutputDirectory final : public AudioOutputDirectory {
public:
    struct Device {
        AudioDeviceID id = 0;
        std::optional<std::string> uid;
        std::optional<std::string> name;
        int outputChannels = 2;
    };

    /// In the system's order.
    std::vector<Device> devices;
    std::optional<AudioDeviceID> defaultDevice;
    /// How often the device list was read.
    mutable int64_t listQueries = 0;
    /// The name order; plain text order unless a test gives another.
    std::function<int(std::string_view, std::string_view)> order = [](std::string_view a, std::string_view b) {
        return a.compare(b);
    };

    /// Plugs a device in at the end of the system's order; returns its handle.
    AudioDeviceID add(std::optional<std::string> uid, std::optional<std::string> name, int outputChannels = 2) {
        devices.push_back({nextID_++, std::move(uid), std::move(name), outputChannels});
        return devices.back().id;
    }
    void unplug(const std::string& uid) {
        std::erase_if(devices, [&](const Device& d) { return d.uid == uid; });
    }
    /// Calls every handler whose connection is still held.
    void announceChange() { changed_.emit(); }
    size_t observerCount() const { return changed_.size(); }

    std::vector<AudioDeviceID> deviceList() const override {
        ++listQueries;
        std::vector<AudioDeviceID> ids;
        for (const auto& d : devices) ids.push_back(d.id);
        return ids;
    }
    int outputChannelCount(AudioDeviceID id) const override {
        const Device* d = find(id);
        return d ? d->outputChannels : 0;
    }
    std::optional<std::string> string(AudioDeviceID id, AudioDeviceProperty property) const override {
        const Device* d = find(id);
        if (!d) return std::nullopt;
        return property == AudioDeviceProperty::uid ? d->uid : d->name;
    }
    std::optional<AudioDeviceID> defaultOutput() const override { return defaultDevice; }
    int compareNames(std::string_view a, std::string_view b) const override { return order(a, b); }
    Connection observeChanges(std::function<void()> handler) override { return changed_.connect(std::move(handler)); }

private:
    const Device* find(AudioDeviceID id) const {
        auto it = std::find_if(devices.begin(), devices.end(), [&](const Device& d) { return d.id == id; });
        return it == devices.end() ? nullptr : &*it;
    }

    Signal<> changed_;
    AudioDeviceID nextID_ = 40;
};

}  // namespace velmorant::test
