#pragma once
// A main stream's status as the Streaming page's tests publish it.
#include <string>
#include <utility>

#include "app/StreamStatus.h"

namespace velmorant::test {

inline StreamStatus streamTo(StreamDestinationKind destination, bool hasKey, std::string preset = "Main") {
    StreamStatus stream;
    stream.destination = destination;
    stream.hasKey = hasKey;
    stream.presetName = std::move(preset);
    return stream;
}

}  // namespace velmorant::test
