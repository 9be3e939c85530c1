/*
 * Keeps known_, the list of camera objects, in step with what the enumerator reports. devices(),
 * startMonitoring() and the hot-plug notices lead to rescan(), which compares the present cameras
 * with known_, builds objects for newcomers and stops those that have gone. Notices from the
 * enumerator and from a streaming camera are posted to the main executor first, and hold the
 * provider weakly, so one that arrives late does nothing. mutex_ guards known_; stopping devices
 * and calling delegates happen after it is released. The provider has to be owned by a shared_ptr,
 * or the weak references are empty and notices are lost.
 */
#include "devices/uvc/UVCCaptureProvider.h"

#include <algorithm>
#include <cctype>

#include "diagnostics/AppLog.h"

namespace velmorant {

namespace {
// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char holds for bytes above 127.
std::string lowercased(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}
}  // namespace

UVCCaptureProvider::UVCCaptureProvider(CaptureManufacturer manufacturer, Predicate matchesIn,
                                       std::shared_ptr<UvcDeviceEnumerator> enumerator, MainExecutor& mainExecutor,
                                       std::function<bool()> ajaDriverAvailable, HostClock& clock)
    : matches(std::move(matchesIn)),
      manufacturer_(manufacturer),
      enumerator_(std::move(enumerator)),
      main_(mainExecutor),
      ajaDriverAvailable_(std::move(ajaDriverAvailable)),
      clock_(clock) {}

UVCCaptureProvider::~UVCCaptureProvider() { shutdown(); }

// A second call finds an empty list and does nothing more, so the destructor may follow an
// explicit call.
void UVCCaptureProvider::shutdown() {
    // Disconnected first, so that the enumerator asks for no further rescan while the devices are
    // being shut down.
    watching_.disconnect();
    std::vector<Known> known;
    {
        std::lock_guard g(mutex_);
        // The entries are swapped out under the lock and shut down after it, because shutting down
        // waits for the device's capture queue and mutex_ should not be held that long.
        known.swap(known_);
    }
    for (auto& k : known) {
        k.unplugged.disconnect();
        k.device->shutdown();
    }
}

bool UVCCaptureProvider::isAJA(const PlatformCaptureDevice& device) {
    if (lowercased(device.manufacturer).find("aja") != std::string::npos) return true;
    // The udev enumerator writes the vendor number into modelID in decimal, so this text is
    // decimal too and not the hexadecimal form used in uniqueID.
    if (device.modelID.find("VendorID_8042") != std::string::npos) return true;
    return device.localizedName.rfind("UT-", 0) == 0;
}

// For "0x0123000012345678" the result is "01230000". Identifiers of cameras that are not on USB
// begin with "v4l2:" and give nullopt, as do ones shorter than ten characters.
std::optional<std::string> UVCCaptureProvider::usbLocation(const std::string& uniqueID) {
    if (uniqueID.size() <= 9 || uniqueID.compare(0, 2, "0x") != 0) return std::nullopt;
    std::string location = lowercased(uniqueID.substr(2, 8));
    if (!std::all_of(location.begin(), location.end(), [](unsigned char c) { return std::isxdigit(c); }))
        return std::nullopt;
    // An all-zero location names no place, so it must not be used to tie a microphone to a camera.
    if (location == "00000000") return std::nullopt;
    return location;
}

// Tries the strongest evidence first: same name and same USB location, same name alone, same
// beginning of the name, same maker. Within a step the first microphone in list order wins. A
// camera that is not external gets none.
std::optional<PlatformCaptureDevice> UVCCaptureProvider::audioDevice(
    const PlatformCaptureDevice& camera, const std::vector<PlatformCaptureDevice>& microphones,
    const std::set<std::string>& excluding) {
    if (camera.deviceType != PlatformCaptureDevice::DeviceType::external) return std::nullopt;
    std::vector<const PlatformCaptureDevice*> candidates, sameName;
    for (const auto& mic : microphones)
        if (!excluding.count(mic.uniqueID)) candidates.push_back(&mic);
    for (const auto* mic : candidates)
        if (mic->localizedName == camera.localizedName) sameName.push_back(mic);
    if (auto location = usbLocation(camera.uniqueID)) {
        // The location settles which microphone belongs to which of two identical boxes, whose
        // names are equal. It is lower case, so the microphone's identifier is lowered before the
        // search.
        for (const auto* mic : sameName)
            if (lowercased(mic->uniqueID).find(*location) != std::string::npos) return *mic;
    }
    if (!sameName.empty()) return *sameName.front();
    // The first six characters (bytes) of the name.
    const std::string prefix = camera.localizedName.substr(0, 6);
    // An empty prefix would match the start of any name, so a nameless camera skips this step. A
    // name shorter than six bytes is used whole.
    if (!prefix.empty()) {
        for (const auto* mic : candidates)
            if (mic->localizedName.rfind(prefix, 0) == 0) return *mic;
    }
    if (!camera.manufacturer.empty()) {
        for (const auto* mic : candidates)
            if (mic->manufacturer == camera.manufacturer) return *mic;
    }
    return std::nullopt;
}

ProviderAvailability UVCCaptureProvider::availability() const {
    if (manufacturer_ != CaptureManufacturer::aja) return ProviderAvailability::available();
    {
        std::lock_guard g(mutex_);
        // Reflects the last rescan; nothing is enumerated here.
        if (!known_.empty()) return ProviderAvailability::available();
    }
    // The callback runs after the lock is released, and an empty function counts as no driver.
    if (ajaDriverAvailable_ && ajaDriverAvailable_())
        return ProviderAvailability::unavailable(
            "No AJA U-TAP connected. KONA, Io and Corvid inputs appear here once AJA Desktop Software finds the card.");
    return ProviderAvailability::unavailable(
        std::string("No AJA U-TAP connected. U-TAP works over USB without a driver; KONA, Io and Corvid cards need "
                    "AJA Desktop Software (") +
        ajaSupportAddress + ").");
}

std::vector<std::shared_ptr<CaptureDevice>> UVCCaptureProvider::devices() const {
    rescan();
    std::vector<std::shared_ptr<UVCCaptureDevice>> list;
    {
        // Only the pointers are copied under the lock; sorting calls info() on the devices outside
        // it.
        std::lock_guard g(mutex_);
        for (const auto& k : known_) list.push_back(k.device);
    }
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a->info().name < b->info().name; });
    return {list.begin(), list.end()};
}

void UVCCaptureProvider::startMonitoring() {
    rescan();
    std::weak_ptr<UVCCaptureProvider> weak = weak_from_this();
    MainExecutor* main = &main_;
    // The callback runs on the enumerator's thread, so it captures no `this`, just the weak
    // reference and the executor, which must outlive the watching.
    watching_ = enumerator_->watch([weak, main] {
        main->post([weak] {
            if (auto self = weak.lock()) self->rescanAndNotify();
        });
    });
}

void UVCCaptureProvider::rescanAndNotify() const {
    rescan();
    notifyDevicesDidChange();
}

// Works in two halves: under mutex_ it updates known_ and collects what changed, then without the
// lock it stops the removed devices and tells their delegates. A delegate may therefore call
// devices() or availability() without deadlocking on the non-recursive mutex.
void UVCCaptureProvider::rescan() const {
    std::vector<PlatformCaptureDevice> present;
    // An empty predicate accepts every camera.
    for (auto& camera : enumerator_->videoDevices())
        if (!matches || matches(camera)) present.push_back(std::move(camera));

    std::vector<Known> removed;
    std::vector<std::pair<PlatformCaptureDevice, std::shared_ptr<UVCCaptureDevice>>> added;
    {
        std::lock_guard g(mutex_);
        // Cameras still present keep their objects and their order at the front; `gone` marks the
        // first missing one. The tail is moved to `removed` before it is erased, so those devices
        // live until they have been stopped below.
        auto gone = std::stable_partition(known_.begin(), known_.end(), [&](const Known& k) {
            return std::any_of(present.begin(), present.end(),
                               [&](const PlatformCaptureDevice& c) { return c.uniqueID == k.uniqueID; });
        });
        std::move(gone, known_.end(), std::back_inserter(removed));
        known_.erase(gone, known_.end());

        // Starts with the microphones of the cameras that stay, so a newcomer cannot take one in
        // use. Those of removed cameras are free again. Pairing is decided once, when the device
        // is made.
        std::set<std::string> paired;
        for (const auto& k : known_)
            if (k.microphoneID) paired.insert(*k.microphoneID);
        std::optional<std::vector<PlatformCaptureDevice>> microphones;
        for (const auto& camera : present) {
            // known_ grows inside this loop, so an identifier that occurs twice in `present` still
            // gives one device.
            if (std::any_of(known_.begin(), known_.end(), [&](const Known& k) { return k.uniqueID == camera.uniqueID; }))
                continue;
            // Sound cards are listed only once a new camera needs them, and once per rescan.
            if (!microphones) microphones = enumerator_->audioDevices();
            auto mic = audioDevice(camera, *microphones, paired);
            if (mic) paired.insert(mic->uniqueID);
            auto device = UVCCaptureDevice::create(camera, manufacturer_, enumerator_->makeBackend(camera),
                                                   mic ? enumerator_->makeAudioSource(*mic) : nullptr, clock_);
            Known k{camera.uniqueID, device, mic ? std::optional(mic->uniqueID) : std::nullopt, {}};
            // A camera that reports itself gone mid-capture is checked against the system's list.
            std::weak_ptr<const UVCCaptureProvider> weak = weak_from_this();
            MainExecutor* main = &main_;
            k.unplugged = device->connectUnplugged([weak, main] {
                main->post([weak] {
                    if (auto self = weak.lock()) self->rescanAndNotify();
                });
            });
            known_.push_back(std::move(k));
            added.emplace_back(camera, device);
        }
    }
    for (auto& k : removed) {
        // The order matters: the listener goes first so that stopping triggers no further rescan,
        // and the device is marked removed before stop() so that no start can succeed in between.
        // The delegate hears of it when capture has ended.
        k.unplugged.disconnect();
        k.device->markRemoved();
        k.device->stop();
        if (auto d = k.device->delegate()) d->captureDeviceWasRemoved(*k.device);
        AppLog::shared().notice(LogCategory::device, [&] { return "USB capture device removed: " + k.device->info().name; });
    }
    for (const auto& [camera, device] : added)
        AppLog::shared().notice(LogCategory::device, [&] {
            return "USB capture device: " + camera.localizedName + " (" +
                   (camera.manufacturer.empty() ? std::string("unknown vendor") : camera.manufacturer) + ", " +
                   camera.modelID + ")";
        });
}

}  // namespace velmorant
