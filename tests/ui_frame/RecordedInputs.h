#pragma once
// The switcher inputs the record item's tests list, and the record button's help without an input.
#include <cstdint>
#include <string>
#include <utility>

#include "base/Uuid.h"
#include "capture/CaptureDeviceID.h"
#include "program/SwitcherState.h"

namespace velmorant::test {

inline const std::string startHelpWithoutInput =
    "Start Recording (Ctrl+Shift+R). Choose an input first; the program delay builds from here.";

inline SwitcherInputState input(int64_t number, std::string name, CaptureDeviceID device) {
    SwitcherInputState state;
    state.id = Uuid::random();
    state.number = number;
    state.name = std::move(name);
    state.deviceID = std::move(device);
    return state;
}

inline CaptureDeviceID camera(std::string id) { return {CaptureManufacturer::usb, std::move(id)}; }

}  // namespace velmorant::test
