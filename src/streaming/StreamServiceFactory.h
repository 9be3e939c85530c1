#pragma once
// The service kind of a destination: YouTube, RTMP or SRT by the preset's destination; the
// simulated service instead when asked for inside a test process (elsewhere the request
// changes nothing). Serves the main stream, each extra destination and the connection test.
#include <memory>

#include "streaming/StreamingService.h"

namespace velmorant {

std::shared_ptr<StreamingService> makeStreamService(const StreamPreset& preset, bool useMockStreaming,
                                                    bool isTestProcess);

}  // namespace velmorant
