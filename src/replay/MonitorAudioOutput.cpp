/*
 * Forwards sound from either callback to one player, with `lock_` guarding only the enabled flag.
 */
#include "replay/MonitorAudioOutput.h"

#include <span>

#include "replay/AudioPlaybackEngine.h"

namespace velmorant {

MonitorAudioOutput::MonitorAudioOutput(std::shared_ptr<AudioPlaybackEngine> player) : player_(std::move(player)) {}

void MonitorAudioOutput::setEnabled(bool enabled) {
    std::lock_guard lock(lock_);
    enabled_ = enabled;
}

bool MonitorAudioOutput::enabled() const {
    std::lock_guard lock(lock_);
    return enabled_;
}

void MonitorAudioOutput::didOutputFrame(ProgramBus&, const ProgramFrame&) {}

// `enabled()` releases the lock before the player is called, so a slow enqueue does not block
// `setEnabled`. A packet without data is dropped before the pointer is dereferenced.
void MonitorAudioOutput::didOutputAudio(ProgramBus&, const ProgramAudio& audio) {
    if (!enabled() || !audio.packet.data) return;
    player_->enqueue(std::span<const uint8_t>(*audio.packet.data), audio.packet.frameCount, audio.packet.format);
}

void MonitorAudioOutput::didSwitchTo(ProgramBus&, ProgramSource) { player_->flush(); }

void MonitorAudioOutput::programBusAudioDiscontinuity(ProgramBus&) {}

// Ticks pass bare float samples, without the frame count and format that packets carry.
void MonitorAudioOutput::didTick(ProgramClock&, const ProgramTick& tick) {
    if (enabled()) player_->enqueue(std::span<const float>(tick.audio));
}

}  // namespace velmorant
