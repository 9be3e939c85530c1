/*
 * Builds the rows of the listening-device menu, applies a picked row and names the device in use.
 * An empty chosen UID stands for the computer's default output throughout; that choice travels in
 * the row's own uid, from building the list to the chooser.
 */
#include "audio/ListenOnMenuItems.h"

#include <algorithm>

namespace velmorant {

namespace {

std::optional<std::string> defaultOutputName(const AudioDevices& devices) {
    auto device = devices.defaultOutput();
    if (!device) return std::nullopt;
    return devices.string(*device, AudioDeviceProperty::name);
}

}  // namespace

std::vector<ListenOnMenuItems::Item> ListenOnMenuItems::items(const std::optional<std::string>& chosenUID,
                                                              const AudioDevices& devices) {
    using Kind = Item::Kind;
    std::vector<Item> list;
    list.push_back({Kind::choice, "This Computer's Output (" + defaultOutputName(devices).value_or("default") + ")",
                    !chosenUID.has_value(), std::nullopt});
    list.push_back({Kind::divider, {}, false, std::nullopt});
    bool chosenListed = false;
    for (auto& output : devices.outputs()) {
        // Compared before the push below moves the uid out of `output`.
        const bool checked = chosenUID && *chosenUID == output.uid;
        chosenListed = chosenListed || checked;
        list.push_back({Kind::choice, std::move(output.name), checked, std::move(output.uid)});
    }
    // The chosen device is not among the outputs, so no row is checked and a note closes the list.
    if (chosenUID && !chosenListed) {
        list.push_back({Kind::divider, {}, false, std::nullopt});
        list.push_back({Kind::note, std::string(absentDeviceNote), false, std::nullopt});
    }
    return list;
}

void ListenOnMenuItems::choose(const Item& item, MonitorOutputChooser& chooser) {
    // Dividers and notes cannot be picked, and picking the checked row again leaves the chooser
    // uncalled.
    if (item.kind != Item::Kind::choice || item.checked) return;
    chooser.setMonitorOutputDevice(item.uid);
}

std::string ListenOnMenuItems::monitorOutputName(const std::optional<std::string>& chosenUID,
                                                 const AudioDevices& devices) {
    // A chosen device that is not found or has no name falls through to the default output's name,
    // then to the fixed text.
    if (chosenUID) {
        if (auto device = devices.deviceID(*chosenUID)) {
            if (auto name = devices.string(*device, AudioDeviceProperty::name)) return *name;
        }
    }
    return defaultOutputName(devices).value_or(std::string(computerOutput));
}

}  // namespace velmorant
