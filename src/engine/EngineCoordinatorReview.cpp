// Review of cuts before they air: the review engine beside the delayed Program, on which the
// operator scrubs the unaired footage and plays a proposed cut as it would air, without touching
// what viewers see. Main thread; the preview range reaches the engine's queue under its lock.
#include "app/Clocks.h"
#include "app/ReplayState.h"
#include "delay/ProgramDelayEngine.h"
#include "engine/EngineCoordinator.h"
#include "replayservice/ReplayTransportService.h"
#include "delaychannel/DelayChannelService.h"

namespace velmorant {

void EngineCoordinator::reviewEnter(std::optional<int64_t> atFrame) {
    ReplayEngine* review = replayTransport_->review();
    if (!review) return;
    int64_t frame = 0;
    if (atFrame) {
        frame = *atFrame;
    } else if (const auto delay = delayChannel_->engineStatus(); delay && delay->programFrame) {
        frame = *delay->programFrame;
    } else {
        frame = std::max<int64_t>(liveFrame(), 0);
    }
    review->enter(frame, true);
}

void EngineCoordinator::reviewExit() {
    ReplayTransportService& transport = *replayTransport_;
    transport.setPreviewSkip(std::nullopt);
    updateMonitoring();
    if (ReplayEngine* review = transport.review()) review->exitToLive();
    model_.replayState.review.set(ReplayStatus{});
    ClocksSnapshot clocks = model_.clocks.snapshot();
    clocks.reviewFrame.reset();
    clocks.reviewDate.reset();
    model_.clocks.apply(clocks);
}

void EngineCoordinator::reviewSetSpeed(ReplaySpeed speed) {
    model_.replayState.review.mutate([&](ReplayStatus& review) { review.speed = speed; });
    if (ReplayEngine* review = replayTransport_->review()) review->setSpeed(rawValue(speed));
}

void EngineCoordinator::reviewSetPreviewSkip(std::optional<HalfOpenFrameRange> range) {
    replayTransport_->setPreviewSkip(range);
    updateMonitoring();
}

bool EngineCoordinator::previewingCut() const { return replayTransport_->previewingCut(); }
void EngineCoordinator::setPreviewingCut(bool previewing) { replayTransport_->setPreviewingCut(previewing); }

std::optional<int64_t> EngineCoordinator::reviewCurrentFrame() const {
    const ReplayEngine* review = replayTransport_->review();
    if (!review) return std::nullopt;
    return review->status().currentFrame;
}

}  // namespace velmorant
