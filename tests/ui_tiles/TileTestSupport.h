/*
 * Builds switcher inputs with just identity, name and device set; other fields keep their
 * defaults. The replay and media builders go through the general one and differ in family and
 * persistent ID.
 */
#pragma once
// Inputs of the tile tests: switcher inputs of each kind.
#include <string>

#include "program/SwitcherInputSetting.h"
#include "program/SwitcherState.h"

namespace velmorant::test {

inline SwitcherInputState tileInput(int64_t number, std::string name, CaptureManufacturer family = CaptureManufacturer::usb,
                                    std::string persistentID = "") {
    SwitcherInputState input;
    // Two inputs numbered 1 share the primary ID; other numbers get a new ID on each call.
    input.id = number == 1 ? SwitcherInputSetting::primaryID : Uuid::random();
    input.number = number;
    input.name = std::move(name);
    input.deviceID.manufacturer = family;
    input.deviceID.persistentID = persistentID.empty() ? "device-" + std::to_string(number) : std::move(persistentID);
    return input;
}

inline SwitcherInputState replayInput(int64_t number) {
    return tileInput(number, "Vazaro", CaptureManufacturer::mock, "replay");
}

inline SwitcherInputState mediaInput(int64_t number, const Uuid& source) {
    return tileInput(number, "Clip", CaptureManufacturer::mock, "media:" + source.toString());
}

}  // namespace velmorant::test
