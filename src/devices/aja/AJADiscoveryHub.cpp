/*
 * Keeps a map of AJA inputs current and turns the differences between scans into arrival and
 * removal calls. The first subscriber starts a repeating timer that scans on the serial queue, and
 * the timer ends when the last one leaves. A scan lists the cards under the process-wide gate,
 * then compares the result with the known devices. The device map, subscriber list and scan count
 * are touched on that queue, which does the work of a lock. AJADeviceDiscovery is one such
 * subscriber and passes the calls on through its signals.
 */
#include "devices/aja/AJADiscoveryHub.h"

#include <algorithm>
#include <cassert>

namespace velmorant {

AJADiscoveryHub& AJADiscoveryHub::shared() {
    // Never destroyed: its queue may still run while the process exits (scans then do nothing).
    static auto* hub = new AJADiscoveryHub(aja::AjaBackend::installed());
    return *hub;
}

AJADiscoveryHub::AJADiscoveryHub(std::shared_ptr<aja::AjaBackend> backend, HostClock& clock)
    : backend_(std::move(backend)), clock_(clock), queue_(queueLabel, SerialQueue::Priority::utility, clock) {}

AJADiscoveryHub::~AJADiscoveryHub() {
    queue_.sync([this] {
        if (timer_) timer_->stop();
    });
    timer_.reset();
    // Queued work captures a bare `this`, so what is still waiting must finish before the members
    // it uses are destroyed.
    queue_.drain();
}

void AJADiscoveryHub::subscribe(std::weak_ptr<AJAHubSubscriber> subscriber) {
    InstallExitGuard();
    queue_.async([this, subscriber] {
        subscribers_.push_back(subscriber);
        // A newcomer hears of the known inputs before it can hear of changes. Without a running
        // timer a scan follows at once, so the first inputs need not wait for a tick.
        if (auto live = subscriber.lock())
            for (const auto& [id, device] : devices_) live->hubArrived(device);
        if (!timer_) {
            timer_ = std::make_unique<RepeatingTimer>(
                "aja.scan", 2, 1, 250'000'000, [this](uint64_t) { scan(); }, clock_, &queue_);
            timer_->start();
            scan();
        }
    });
}

void AJADiscoveryHub::unsubscribe(const AJAHubSubscriber* subscriber) {
    assert(!queue_.isCurrent() && "unsubscribe from a hub callback would deadlock");
    std::unique_ptr<RepeatingTimer> stopped;
    // Waiting for the queue gives the guarantee callers rely on: an earlier `subscribe` has run,
    // no call is in progress, and none follows. Expired subscribers are cleared out in the same
    // pass.
    queue_.sync([&] {
        subscribers_.erase(std::remove_if(subscribers_.begin(), subscribers_.end(),
                                          [&](const std::weak_ptr<AJAHubSubscriber>& s) {
                                              auto live = s.lock();
                                              return !live || live.get() == subscriber;
                                          }),
                           subscribers_.end());
        // Emptying `timer_` lets the next `subscribe` create a new timer and scan at once. The
        // known devices stay in the map meanwhile.
        if (subscribers_.empty() && timer_) stopped = std::move(timer_);
    });
    if (stopped) stopped->stop();
}

std::vector<std::shared_ptr<AJACaptureDevice>> AJADiscoveryHub::devices() {
    std::vector<std::shared_ptr<AJACaptureDevice>> out;
    queue_.sync([&] {
        for (const auto& [id, device] : devices_) out.push_back(device);
    });
    return out;
}

int64_t AJADiscoveryHub::scans() {
    int64_t count = 0;
    queue_.sync([&] { count = scans_; });
    return count;
}

std::map<std::string, AJAInputInfo> AJADiscoveryHub::inputsOf(aja::AjaBackend& backend) {
    std::map<std::string, AJAInputInfo> found;
    // The first index without a card ends the search, while a card that is not ready is merely
    // skipped.
    for (int index = 0; index < 16; ++index) {
        auto card = backend.cardAtIndex(index);
        if (!card) break;
        if (!card->isDeviceReady() || !card->canDoCapture()) continue;
        const std::string serial = SerialOf(*card);
        const std::string model = card->deviceIDText();
        const std::string bus =
            model.rfind("Io", 0) == 0 || model.find("T-TAP") != std::string::npos ? "Thunderbolt" : "PCIe";
        const int frameStores = card->numFrameStores();
        const int audioSystems = card->numAudioSystems();
        const auto sources = card->supportedInputSources();
        const auto pixelFormats = card->supportedPixelFormats();
        const bool tenBit = std::find(pixelFormats.begin(), pixelFormats.end(), aja::fbf10BitYCbCr) != pixelFormats.end();
        for (aja::InputKind kind : {aja::InputKind::sdi, aja::InputKind::hdmi}) {
            for (int number = 1; number <= 8; ++number) {
                // Input numbers count from 1 and channels from 0, so SDI 3 is looked up as channel
                // 2.
                const uint32_t source = aja::channelToInputSource(uint32_t(number - 1), kind);
                if (source > aja::inputSourceLast || std::find(sources.begin(), sources.end(), source) == sources.end())
                    continue;
                const uint32_t channel = aja::inputSourceToChannel(source);
                if (int(channel) >= frameStores) continue;
                const bool hdmi = kind == aja::InputKind::hdmi;
                AJAInputInfo info;
                info.serial = serial;
                info.modelName = model;
                info.busName = bus;
                info.kind = hdmi ? 1 : 0;
                info.inputNumber = number;
                // This is the key by which scans recognise an input: serial 12345 and HDMI 2 give
                // "12345-hdmi2".
                info.persistentID = serial + "-" + (hdmi ? "hdmi" : "sdi") + std::to_string(number);
                info.displayName = model + " · " + (hdmi ? "HDMI" : "SDI") + " " + std::to_string(number);
                // Sound needs an audio system with the channel's own index. With two systems,
                // channels 0 and 1 get the card's maximum and channel 2 gets 0.
                info.maxAudioChannels = int(channel) < audioSystems ? card->maxAudioChannels() : 0;
                info.tenBitCapable = tenBit;
                found[info.persistentID] = info;
            }
        }
    }
    return found;
}

void AJADiscoveryHub::scan() {
    ++scans_;
    std::map<std::string, AJAInputInfo> found;
    {
        std::lock_guard gate(gSDKGate());
        // Going on with an empty `found` would look as if every input had been unplugged.
        if (gExiting) return;
        if (AJAHardwarePresent(*backend_)) found = inputsOf(*backend_);
    }
    // The gate is released by now, so stopping devices and telling subscribers holds up no other
    // enumeration. Strong references keep the subscribers alive through both loops.
    std::vector<std::shared_ptr<AJAHubSubscriber>> live;
    for (const auto& s : subscribers_)
        if (auto subscriber = s.lock()) live.push_back(subscriber);
    for (auto it = devices_.begin(); it != devices_.end();) {
        if (found.count(it->first)) {
            ++it;
            continue;
        }
        // Copied because erasing the entry destroys the key, which the subscribers are still to be
        // told.
        const std::string id = it->first;
        auto device = std::move(it->second);
        it = devices_.erase(it);
        device->stop();
        for (const auto& subscriber : live) subscriber->hubRemoved(id);
    }
    for (auto& [id, info] : found) {
        // A known input keeps its device object, and with it the details read when it was first
        // seen.
        if (devices_.count(id)) continue;
        auto device = AJACaptureDevice::create(info, backend_, clock_);
        devices_[id] = device;
        for (const auto& subscriber : live) subscriber->hubArrived(device);
    }
}

AJADeviceDiscovery::AJADeviceDiscovery(AJADiscoveryHub& hub) : hub_(hub) {}

AJADeviceDiscovery::~AJADeviceDiscovery() = default;

bool AJADeviceDiscovery::driverAvailable() const { return hub_.backend()->driverAvailable(); }
bool AJADeviceDiscovery::hardwarePresent() const { return AJAHardwarePresent(*hub_.backend()); }

void AJADeviceDiscovery::start() {
    if (!driverAvailable() || subscribed_) return;
    subscribed_ = true;
    // The object must already be owned by a shared_ptr; otherwise this weak pointer is empty and
    // no call arrives.
    hub_.subscribe(weak_from_this());
}

void AJADeviceDiscovery::stop() {
    if (!subscribed_) return;
    subscribed_ = false;
    hub_.unsubscribe(this);
}

std::vector<std::shared_ptr<AJACaptureDevice>> AJADeviceDiscovery::devices() { return hub_.devices(); }

void AJADeviceDiscovery::hubArrived(const std::shared_ptr<AJACaptureDevice>& device) {
    deviceArrived_.emit(device);
}

void AJADeviceDiscovery::hubRemoved(const std::string& persistentID) {
    deviceRemoved_.emit(persistentID);
}

}  // namespace velmorant
