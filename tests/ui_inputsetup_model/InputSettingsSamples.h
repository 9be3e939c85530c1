#pragma once
// The switcher inputs and formats the input settings sheet's tests are built from.
#include <cstdint>
#include <string>
#include <utility>

#include "base/Uuid.h"
#include "capture/CaptureDeviceInfo.h"
#include "capture/CaptureFormat.h"
#include "program/SwitcherState.h"

namespace velmorant {

inline SwitcherInputState state(int64_t number, std::string name, CaptureDeviceID device, Uuid id = Uuid::random()) {
    SwitcherInputState input;
    input.id = id;
    input.number = number;
    input.name = std::move(name);
    input.deviceID = std::move(device);
    return input;
}

inline CaptureFormat format(int64_t width, int64_t height) {
    CaptureFormat f = CaptureFormat::commonFormats().front();
    f.width = width;
    f.height = height;
    return f;
}

}  // namespace velmorant
