#pragma once
// What a solo button says: its help and its accessibility name and value, from whether it is on,
// the source's name and where the headphones listen.
#include <string>

namespace velmorant {

struct SoloButtonState {
    std::string help;
    std::string accessibleName;
    std::string accessibleValue;
    bool operator==(const SoloButtonState&) const = default;

    /// `output` is where the headphones listen ("this computer's output" or a device's name).
    static SoloButtonState derive(bool isOn, const std::string& name, const std::string& output);
};

}  // namespace velmorant
