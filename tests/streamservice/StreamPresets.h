#pragma once
// Presets for the streams service's tests: a 1080p59.94 destination on the local machine.
#include <string>

#include "streaming/StreamPreset.h"

namespace velmorant::test {

inline StreamPreset presetOf(StreamDestinationKind kind, const std::string& name) {
    StreamPreset preset;
    preset.name = name;
    preset.destination = kind;
    preset.serverURL = kind == StreamDestinationKind::srt ? "srt://127.0.0.1:9000" : "rtmp://127.0.0.1:1935/live";
    preset.credentialID = "key-" + name;
    preset.frameRate = FrameRate{1001, 60000};
    return preset;
}

}  // namespace velmorant::test
