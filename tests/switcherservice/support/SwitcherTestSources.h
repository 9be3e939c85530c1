#pragma once
// What a switcher is built from in tests: a device list the test changes and a media library held
// in memory whose devices are real media input devices.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "capture/CaptureDeviceProvider.h"
#include "media/MediaAsset.h"
#include "media/MediaInputDevice.h"
#include "media/MediaPlaylist.h"
#include "switcherservice/MediaInputSources.h"

namespace velmorant::test {

/// The test-family devices that the device manager lists; changed by the test.
class ListedDevices final : public CaptureDeviceProvider {
public:
    CaptureManufacturer manufacturer() const override { return CaptureManufacturer::mock; }
    ProviderAvailability availability() const override { return ProviderAvailability::available(); }
    std::vector<std::shared_ptr<CaptureDevice>> devices() const override {
        std::lock_guard guard(lock_);
        return devices_;
    }
    void startMonitoring() override {}
    void set(std::vector<std::shared_ptr<CaptureDevice>> devices) {
        std::lock_guard guard(lock_);
        devices_ = std::move(devices);
    }

private:
    mutable std::mutex lock_;
    std::vector<std::shared_ptr<CaptureDevice>> devices_;
};

/// A media library held in memory; the devices it makes are real media input devices.
class FakeMediaSources final : public MediaInputSources {
public:
    std::map<Uuid, MediaAsset> assets;
    std::map<Uuid, MediaPlaylist> playlists;
    int devicesMade = 0;

    std::map<Uuid, MediaAsset> assetsByID() const override { return assets; }
    std::optional<MediaPlaylist> playlist(const Uuid& id) const override {
        const auto found = playlists.find(id);
        return found == playlists.end() ? std::nullopt : std::optional(found->second);
    }
    std::shared_ptr<MediaInputDevice> makeDevice(const Uuid& sourceID, std::string name,
                                                 MediaPlaylist playlist) override {
        ++devicesMade;
        return MediaInputDevice::create(sourceID, std::move(name), std::move(playlist), [this] { return assets; });
    }

    const MediaAsset& add(std::string name, MediaKind kind, bool missing = false) {
        MediaAsset asset;
        asset.name = std::move(name);
        asset.kind = kind;
        asset.missing = missing;
        return assets[asset.id] = asset;
    }
};

}  // namespace velmorant::test
