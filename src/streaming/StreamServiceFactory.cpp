/*
 * Chooses the streaming service from the preset's destination, with the mock going first only when
 * both flags are set.
 */
#include "streaming/StreamServiceFactory.h"

#include "streaming/MockStreamingService.h"
#include "streaming/RTMPStreamingService.h"
#include "streaming/SRTStreamingService.h"

namespace velmorant {

std::shared_ptr<StreamingService> makeStreamService(const StreamPreset& preset, bool useMockStreaming,
                                                    bool isTestProcess) {
    if (useMockStreaming && isTestProcess) return MockStreamingService::create(preset.destination);
    switch (preset.destination) {
        case StreamDestinationKind::youtube: return YouTubeStreamingService::create();
        case StreamDestinationKind::customRTMP: return RTMPStreamingService::create(StreamDestinationKind::customRTMP);
        case StreamDestinationKind::srt: return SRTStreamingService::create();
    }
    // Reached only by a value with no case above; it is handled as custom RTMP, so such a preset
    // still goes through a real service's create().
    return RTMPStreamingService::create(StreamDestinationKind::customRTMP);
}

}  // namespace velmorant
