/*
 * Keeps one capture device for each stored SRT input and rebuilds the set when the settings
 * change. New devices share one holder for the passphrase lookup, which they ask when they open,
 * so a lookup installed later still reaches them. The lock covers the map and the order, and
 * devices are stopped outside it.
 */
#include "ingest/SRTInputProvider.h"

namespace velmorant {

SRTInputProvider::SRTInputProvider(const std::vector<SRTInputSetting>& inputs, SRTCaptureDevice::Environment environment)
    : environment_(std::move(environment)) {
    setInputs(inputs, false);
}

SRTInputProvider::~SRTInputProvider() {
    std::map<Uuid, std::shared_ptr<SRTCaptureDevice>> devices;
    {
        std::lock_guard guard(lock_);
        // Taken out under the lock but stopped without it: `stop` waits for the device's queue,
        // and a step there that asked for `devices` would otherwise wait for this lock in turn.
        devices.swap(byID_);
    }
    for (auto& [id, device] : devices) device->stop();
}

std::vector<std::shared_ptr<CaptureDevice>> SRTInputProvider::devices() const {
    std::lock_guard guard(lock_);
    std::vector<std::shared_ptr<CaptureDevice>> out;
    for (const Uuid& id : order_) {
        if (const auto found = byID_.find(id); found != byID_.end()) out.push_back(found->second);
    }
    return out;
}

void SRTInputProvider::setSecretLookup(SecretLookup lookup) {
    // The same mutex is held while a lookup runs, so this waits for one in progress, and a lookup
    // must not call back into this method.
    std::lock_guard guard(secret_->mutex);
    secret_->lookup = std::move(lookup);
}

void SRTInputProvider::setInputs(const std::vector<SRTInputSetting>& inputs, bool notify) {
    std::vector<std::shared_ptr<SRTCaptureDevice>> removed;
    {
        std::lock_guard guard(lock_);
        std::map<Uuid, std::shared_ptr<SRTCaptureDevice>> next;
        for (const SRTInputSetting& setting : inputs) {
            const auto found = byID_.find(setting.id);
            if (found != byID_.end() && found->second->setting() == setting) {
                next[setting.id] = found->second;
                continue;
            }
            if (found != byID_.end()) removed.push_back(found->second);
            auto lookup = [weak = std::weak_ptr<Lookup>(secret_), setting]() -> std::optional<std::string> {
                const auto holder = weak.lock();
                if (!holder) return std::string();
                std::lock_guard guard(holder->mutex);
                return holder->lookup ? holder->lookup(setting) : std::optional<std::string>(std::string());
            };
            next[setting.id] = SRTCaptureDevice::make(setting, std::move(lookup), environment_);
        }
        for (auto& [id, device] : byID_) {
            if (!next.contains(id) && std::find(removed.begin(), removed.end(), device) == removed.end()) {
                removed.push_back(device);
            }
        }
        byID_ = std::move(next);
        order_.clear();
        for (const SRTInputSetting& setting : inputs) order_.push_back(setting.id);
    }
    for (const auto& device : removed) {
        // Stopped before the delegate hears of the removal, so no frame follows that call.
        // Replacement devices are only made above, not started.
        device->stop();
        if (const auto delegate = device->delegate()) delegate->captureDeviceWasRemoved(*device);
    }
    if (notify) notifyDevicesDidChange();
}

}  // namespace velmorant
