/*
 * Feeds sound to the sink either untouched or through the stretcher, converting it to float stereo
 * only when it has to be stretched.
 */
#include "delaychannel/VarispeedAudioStage.h"

#include <algorithm>
#include <cmath>

#include "capture/SwitcherAudioPacket.h"
#include "program/SwitcherAudio.h"

namespace velmorant {

const AudioFormat VarispeedAudioStage::format{48000, 2, 32};

VarispeedAudioStage::VarispeedAudioStage(Sink sink) : sink_(std::move(sink)) {}

double VarispeedAudioStage::ratio() const {
    std::lock_guard guard(lock_);
    return ratio_;
}

void VarispeedAudioStage::setRatio(double ratio) {
    std::lock_guard guard(lock_);
    ratio_ = ratio;
}

void VarispeedAudioStage::process(const CaptureAudioPacket& packet) {
    // The ratio is copied under the lock once, so one packet is stretched at one speed and the
    // sink runs with the lock free. A wanted 3.0 becomes 2.0 here.
    const double wanted = ratio();
    // A ratio that is not a number plays at normal speed rather than reaching the stretcher.
    const double clamped = std::isnan(wanted) ? 1.0 : std::clamp(wanted, minimumRatio, maximumRatio);
    stretcher_.ratio = clamped;
    if (!stretcher_.stretching() && std::abs(clamped - 1.0) <= TimeStretcher::tolerance) {
        sink_(packet);
        return;
    }
    SwitcherAudio::stereoFloat(packet, samples_, scratch_);
    const std::vector<float> out = stretcher_.process(samples_);
    // Fewer than two samples are not one stereo frame, so there is nothing to send.
    if (out.size() < 2) return;
    sink_(SwitcherAudio::packet(out, format, packet.streamTime, packet.hostTime));
}

}  // namespace velmorant
