/*
 * Lists cameras and sound cards through libudev and watches for them coming and going. The
 * identifiers built here carry the USB location of the device, which is how a camera and its
 * microphone can later be recognised as one unit. Listing runs on the caller's thread with a udev
 * context of its own. Watching uses one background thread, started by the first watch() and ended
 * by the destructor through an eventfd; listeners are called on that thread and learn only that
 * something changed.
 */
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include <fmt/format.h>
#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "devices/uvc/UvcDeviceEnumerator.h"
#include "devices/uvc/V4L2Backend.h"
#include "diagnostics/AppLog.h"

namespace velmorant {

namespace {

// libudev returns null for a missing attribute or property, and a std::string must not be built
// from null.
std::string text(const char* s) { return s ? std::string(s) : std::string(); }

// The mask keeps the value to four hex digits, so the identifiers built from it have a fixed
// length. A missing attribute gives 0.
unsigned hexValue(const char* s) {
    if (!s) return 0;
    return unsigned(std::strtoul(s, nullptr, 16)) & 0xffffu;
}

// The USB device a node belongs to, with what identifies it.
struct UsbIdentity {
    // The bus number is in the top byte, followed by six nibbles of hub ports.
    uint32_t location = 0;
    unsigned vendor = 0, product = 0;
    bool removable = true;
    std::string product_name;
};

// The parent device belongs to `dev` and carries no reference of its own, so it must not be
// released here. Gives nullopt for a node that is not on USB.
std::optional<UsbIdentity> usbIdentity(udev_device* dev) {
    udev_device* usb = udev_device_get_parent_with_subsystem_devtype(dev, "usb", "usb_device");
    if (!usb) return std::nullopt;
    UsbIdentity id;
    const unsigned bus = unsigned(std::strtoul(text(udev_device_get_sysattr_value(usb, "busnum")).c_str(), nullptr, 10));
    id.location = (bus & 0xffu) << 24;
    // "2.3.1": the hub ports from the root, one nibble each below the bus number.
    const std::string ports = text(udev_device_get_sysattr_value(usb, "devpath"));
    int shift = 20;
    size_t start = 0;
    // Bus 1 with ports "2.3.1" gives 0x01231000. The loop ends after six ports, when shift falls
    // below zero.
    while (start < ports.size() && shift >= 0) {
        size_t end = ports.find('.', start);
        if (end == std::string::npos) end = ports.size();
        const unsigned port = unsigned(std::strtoul(ports.substr(start, end - start).c_str(), nullptr, 10));
        id.location |= (port & 0xfu) << shift;
        shift -= 4;
        start = end + 1;
    }
    id.vendor = hexValue(udev_device_get_sysattr_value(usb, "idVendor"));
    id.product = hexValue(udev_device_get_sysattr_value(usb, "idProduct"));
    // Only "fixed" marks a device as built in; "unknown" or a missing attribute counts as
    // removable.
    id.removable = text(udev_device_get_sysattr_value(usb, "removable")) != "fixed";
    id.product_name = text(udev_device_get_sysattr_value(usb, "product"));
    return id;
}

std::string modelID(const UsbIdentity& id) {
    return fmt::format("UVC Camera VendorID_{} ProductID_{}", id.vendor, id.product);
}

// Releases the context on each return path. libudev contexts are not thread-safe, so the watcher
// thread and the listing calls create their own.
struct Udev {
    udev* u = udev_new();
    ~Udev() {
        if (u) udev_unref(u);
    }
};

// The device is released right after `f` returns, so `f` has to copy any strings it wants to keep.
// An entry that vanished since the scan gives null and is skipped.
template <class F>
void forEachDevice(udev* u, const char* subsystem, F&& f) {
    udev_enumerate* e = udev_enumerate_new(u);
    if (!e) return;
    udev_enumerate_add_match_subsystem(e, subsystem);
    udev_enumerate_scan_devices(e);
    udev_list_entry* entry;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e)) {
        udev_device* dev = udev_device_new_from_syspath(u, udev_list_entry_get_name(entry));
        if (!dev) continue;
        f(dev);
        udev_device_unref(dev);
    }
    udev_enumerate_unref(e);
}

class UdevDeviceEnumerator final : public UvcDeviceEnumerator {
public:
    ~UdevDeviceEnumerator() override { stopWatching(); }

    std::vector<PlatformCaptureDevice> videoDevices() override {
        std::vector<PlatformCaptureDevice> out;
        Udev u;
        if (!u.u) return out;
        forEachDevice(u.u, "video4linux", [&](udev_device* dev) {
            const std::string node = text(udev_device_get_devnode(dev));
            if (node.empty()) return;
            V4L2Io& io = V4L2Io::system();
            const int fd = io.open(node);
            if (fd < 0) return;
            // The descriptor is needed just for this query and is closed before the result is
            // examined, so the early return below leaks nothing.
            auto caps = V4L2Backend::queryCapabilities(io, fd);
            io.close(fd);
            if (!caps || !caps->capturesVideo) return;  // metadata and output nodes
            PlatformCaptureDevice camera;
            camera.localizedName = caps->card;
            camera.manufacturer = text(udev_device_get_property_value(dev, "ID_VENDOR"));
            camera.systemPath = node;
            if (auto usb = usbIdentity(dev)) {
                // "0x", eight digits of location, then four each of vendor and product. The
                // provider's usbLocation() relies on the location coming first. The same camera in
                // another port gets another identifier and counts as a new device.
                camera.uniqueID = fmt::format("0x{:08x}{:04x}{:04x}", usb->location, usb->vendor, usb->product);
                camera.modelID = modelID(*usb);
                camera.deviceType = usb->removable ? PlatformCaptureDevice::DeviceType::external
                                                   : PlatformCaptureDevice::DeviceType::builtIn;
            } else {
                // Without a USB parent the identifier comes from the stable path if udev knows
                // one, otherwise from the node's name.
                const std::string path = text(udev_device_get_property_value(dev, "ID_PATH"));
                camera.uniqueID = "v4l2:" + (path.empty() ? text(udev_device_get_sysname(dev)) : path);
                camera.deviceType = PlatformCaptureDevice::DeviceType::builtIn;
            }
            // Two capture nodes of one USB device share its location: the later one is told
            // apart by its node name.
            for (const auto& other : out)
                if (other.uniqueID == camera.uniqueID) camera.uniqueID += ":" + text(udev_device_get_sysname(dev));
            out.push_back(std::move(camera));
        });
        return out;
    }

    std::vector<PlatformCaptureDevice> audioDevices() override {
        std::vector<PlatformCaptureDevice> out;
        Udev u;
        if (!u.u) return out;
        forEachDevice(u.u, "sound", [&](udev_device* dev) {
            const std::string sysname = text(udev_device_get_sysname(dev));
            // The sound subsystem also lists control and PCM nodes; the "card" entries stand for
            // whole cards.
            if (sysname.rfind("card", 0) != 0) return;
            const std::string number = text(udev_device_get_sysnum(dev));
            // This node exists when the card's first PCM device can record, so cards that only
            // play are left out.
            if (number.empty() || !std::filesystem::exists("/dev/snd/pcmC" + number + "D0c")) return;
            PlatformCaptureDevice mic;
            mic.manufacturer = text(udev_device_get_property_value(dev, "ID_VENDOR"));
            mic.systemPath = number;
            mic.localizedName = text(udev_device_get_sysattr_value(dev, "id"));
            if (auto usb = usbIdentity(dev)) {
                // Holds the same eight location digits as a camera on the same USB device, which
                // audioDevice() in the provider searches for. The card number keeps two cards of
                // one device apart.
                mic.uniqueID = fmt::format("usb-audio:0x{:08x}{:04x}{:04x}:card{}", usb->location, usb->vendor,
                                           usb->product, number);
                mic.modelID = modelID(*usb);
                // The USB product name is preferred to the short ALSA id because it is more likely
                // to equal the camera's name, on which pairing depends.
                if (!usb->product_name.empty()) mic.localizedName = usb->product_name;
            } else {
                mic.uniqueID = "alsa:card" + number;
                mic.deviceType = PlatformCaptureDevice::DeviceType::builtIn;
            }
            out.push_back(std::move(mic));
        });
        return out;
    }

    std::unique_ptr<UvcBackend> makeBackend(const PlatformCaptureDevice& camera) override {
        return std::make_unique<V4L2Backend>(camera.systemPath);
    }

    std::unique_ptr<UvcAudioSource> makeAudioSource(const PlatformCaptureDevice& microphone) override {
        // For a microphone systemPath is the card number, whereas for a camera it is the device
        // node.
        return makeAlsaAudioSource(microphone.systemPath, microphone.localizedName);
    }

    Connection watch(std::function<void()> changed) override {
        // The listener is connected before the thread starts, so it misses no event the thread
        // sees. Later calls share the running thread.
        auto connection = changed_.connect(std::move(changed));
        std::lock_guard g(mutex_);
        if (!watcher_.joinable()) startWatching();
        return connection;
    }

private:
    // Called with mutex_ held. If the eventfd cannot be made, watcher_ stays empty and the next
    // watch() tries again.
    void startWatching() {
        wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wake_ < 0) return;
        watcher_ = std::thread([this] { run(); });
    }

    // Must not run on the watcher thread, which cannot join itself, so a listener must not release
    // the last reference to the enumerator.
    void stopWatching() {
        {
            std::lock_guard g(mutex_);
            if (!watcher_.joinable()) return;
        }
        uint64_t one = 1;
        [[maybe_unused]] auto n = write(wake_, &one, sizeof one);
        // Joined without the lock, and before wake_ is closed, because run() polls that descriptor
        // until it returns.
        watcher_.join();
        ::close(wake_);
        changed_.disconnectAll();
    }

    void run() {
        Udev u;
        // The "udev" source reports events after udev's rules have run, when the device's
        // properties are set; the kernel source would be too early for ID_VENDOR.
        udev_monitor* monitor = u.u ? udev_monitor_new_from_netlink(u.u, "udev") : nullptr;
        if (!monitor || udev_monitor_filter_add_match_subsystem_devtype(monitor, "video4linux", nullptr) < 0 ||
            udev_monitor_filter_add_match_subsystem_devtype(monitor, "sound", nullptr) < 0 ||
            udev_monitor_enable_receiving(monitor) < 0) {
            AppLog::shared().warning(LogCategory::device, [] { return "USB cameras: plugging and unplugging cannot be watched"; });
            if (monitor) udev_monitor_unref(monitor);
            // With no monitor the thread just waits for stopWatching(). watcher_ stays joinable,
            // so later watch() calls do not try again.
            pollfd stop{wake_, POLLIN, 0};
            poll(&stop, 1, -1);
            return;
        }
        pollfd fds[2] = {{wake_, POLLIN, 0}, {udev_monitor_get_fd(monitor), POLLIN, 0}};
        for (;;) {
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            // Tested before the monitor, so a stop takes precedence over events still waiting.
            if (fds[0].revents) break;
            if (fds[1].revents) {
                bool any = false;
                // Plugging in one camera raises several events. Those already queued are drained
                // and reported with one emit(), and their content is ignored since listeners list
                // the devices afresh.
                while (udev_device* dev = udev_monitor_receive_device(monitor)) {
                    udev_device_unref(dev);
                    any = true;
                }
                if (any) changed_.emit();
            }
        }
        udev_monitor_unref(monitor);
    }

    std::mutex mutex_;
    std::thread watcher_;
    int wake_ = -1;
    Signal<> changed_;
};

}  // namespace

std::shared_ptr<UvcDeviceEnumerator> makeUdevDeviceEnumerator() { return std::make_shared<UdevDeviceEnumerator>(); }

}  // namespace velmorant
