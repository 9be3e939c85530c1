#pragma once
// A saved SRT input listening on a port, as the SRT form's and sheet's tests store them.
#include <cstdint>
#include <string>
#include <utility>

#include "base/Uuid.h"
#include "ingest/srt/SRTInputSetting.h"

namespace velmorant {

inline SRTInputSetting listener(std::string name, int64_t port) {
    return {Uuid::random(), std::move(name), SRTReceiverMode::listener(port), 500, ""};
}

}  // namespace velmorant
