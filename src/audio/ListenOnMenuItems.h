#pragma once
// The "Listen on" menu content: the system's default output and every output device, the
// current headphone choice checked, and a note when the chosen device is absent. Built afresh
// from the setting and the device list every time a menu opens, so devices plugged in or out
// show up the next time. The Qt menu in audio/qt shows these items.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/AudioDevices.h"
#include "audio/MonitorOutputChooser.h"

namespace velmorant {

struct ListenOnMenuItems {
    /// Names of the system's default output in texts.
    static constexpr std::string_view computerOutput = "this computer's output";
    static constexpr std::string_view absentDeviceNote =
        "The chosen device is not connected: playing on this computer's output";

    struct Item {
        enum class Kind { choice, divider, note };
        Kind kind = Kind::choice;
        std::string label;
        bool checked = false;
        /// For a choice: the device it chooses; none for the system's default output.
        std::optional<std::string> uid;
        bool operator==(const Item&) const = default;
    };

    /// In order: "This Computer's Output (<default output's name, or "default">)", checked
    /// when nothing is chosen; a divider; one item per output device, checked when its id is
    /// the chosen one; and, when a chosen device is not listed, a divider and the note.
    static std::vector<Item> items(const std::optional<std::string>& chosenUID, const AudioDevices& devices);

    /// Chooses the item's device, unless the item is already checked (then nothing is saved).
    static void choose(const Item& item, MonitorOutputChooser& chooser);

    /// The name of the headphone output in use: the chosen device's name when it is present
    /// and readable, else the default output's name, else "this computer's output".
    static std::string monitorOutputName(const std::optional<std::string>& chosenUID, const AudioDevices& devices);
};

}  // namespace velmorant
